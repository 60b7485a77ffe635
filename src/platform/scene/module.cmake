tessary_module(platform/scene DEPS platform/math platform/time platform/tasks platform/input platform/log platform/reflect platform/trace
  TEST_LIBS tessary_platform_script)
