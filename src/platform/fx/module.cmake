tessary_module(platform/fx DEPS platform/scene platform/render platform/math platform/log platform/reflect platform/script platform/time
  TEST_LIBS tessary_platform_serial)
