tessary_module(platform/sdk DEPS platform/scene platform/settings platform/json platform/log LIBS nlohmann_json::nlohmann_json Threads::Threads)
