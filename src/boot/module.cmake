tessary_module(boot DEPS platform/math platform/json assets script sdk net platform/assetpkg platform/serial platform/scene platform/tasks platform/time platform/app
  platform/settings platform/script platform/reflect platform/analytics platform/sdk platform/ui platform/log
  LIBS nlohmann_json::nlohmann_json PkgConfig::LUA
  TEST_LIBS tessary_modules)
