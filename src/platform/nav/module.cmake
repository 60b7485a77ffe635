tessary_module(platform/nav DEPS platform/scene platform/physics platform/render platform/math platform/log platform/reflect
  LIBS recast::navigation
  TEST_LIBS tessary_platform_script tessary_platform_serial)
