tessary_module(platform/physics DEPS platform/scene platform/render platform/math platform/log platform/reflect
  TEST_LIBS tessary_platform_script tessary_platform_serial)
