tessary_module(sdk DEPS platform/json script platform/sdk platform/analytics platform/app platform/web platform/tasks platform/scene platform/script platform/reflect platform/log
  LIBS nlohmann_json::nlohmann_json
  TEST_LIBS PkgConfig::CPPHTTPLIB)
