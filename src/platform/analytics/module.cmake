tessary_module(platform/analytics DEPS platform/log platform/json platform/app platform/web LIBS nlohmann_json::nlohmann_json Threads::Threads TEST_LIBS PkgConfig::CPPHTTPLIB)
