tessary_module(platform/sdk DEPS platform/scene platform/settings platform/log LIBS nlohmann_json::nlohmann_json Threads::Threads)
