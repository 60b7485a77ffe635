tessary_module(worldmap/boxpuzzle DEPS worldmap/tiles platform/scene platform/ui platform/render platform/input
  platform/app platform/serial platform/assetpkg platform/reflect platform/script platform/log platform/math
  LIBS nlohmann_json::nlohmann_json
  TEST_LIBS tessary_modules)
