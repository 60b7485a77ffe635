tessary_module(worldmap/tiles DEPS platform/scene platform/render platform/math platform/log platform/reflect
  platform/script
  TEST_LIBS tessary_modules)
