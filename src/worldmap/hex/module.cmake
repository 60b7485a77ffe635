tessary_module(worldmap/hex DEPS platform/scene platform/render platform/physics platform/tasks platform/math platform/log platform/reflect platform/json platform/app platform/assetpkg
  platform/script
  TEST_LIBS tessary_modules)
