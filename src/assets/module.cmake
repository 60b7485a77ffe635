tessary_module(assets DEPS platform/audio platform/assetpkg platform/serial platform/settings platform/app platform/log platform/web platform/script platform/reflect platform/scene platform/tasks
  platform/ui platform/render platform/events platform/time platform/math script
  LIBS nlohmann_json::nlohmann_json PkgConfig::LUA
  TEST_LIBS tessary_devserver)
