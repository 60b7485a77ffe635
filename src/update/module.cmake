tessary_module(update DEPS platform/json boot assets sdk script platform/fsm platform/assetpkg platform/web platform/ui
  platform/render platform/scene platform/tasks platform/app platform/log platform/reflect platform/script
  LIBS nlohmann_json::nlohmann_json PkgConfig::LUA
  TEST_LIBS tessary_devserver tessary_modules)
