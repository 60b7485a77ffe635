tessary_module(platform/analytics DEPS platform/log LIBS nlohmann_json::nlohmann_json Threads::Threads)
