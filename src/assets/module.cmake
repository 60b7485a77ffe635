tessary_module(assets DEPS platform/audio platform/assetpkg platform/serial platform/settings platform/app platform/log platform/web platform/script platform/reflect platform/scene platform/tasks
  LIBS nlohmann_json::nlohmann_json
  TEST_LIBS tessary_devserver)
