tessary_module(platform/render DEPS platform/scene platform/math platform/log platform/app platform/reflect
  TEST_LIBS tessary_platform_script)
