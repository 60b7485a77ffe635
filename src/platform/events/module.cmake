tessary_module(platform/events DEPS platform/scene platform/input platform/render platform/math platform/log
  platform/reflect TEST_LIBS tessary_platform_script)
