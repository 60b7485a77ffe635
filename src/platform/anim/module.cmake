tessary_module(platform/anim DEPS platform/scene platform/math platform/log platform/reflect platform/script platform/time
  TEST_LIBS tessary_platform_serial)
