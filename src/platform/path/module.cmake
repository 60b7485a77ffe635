tessary_module(platform/path DEPS platform/scene platform/math platform/log platform/reflect platform/script
  TEST_LIBS tessary_platform_serial)
