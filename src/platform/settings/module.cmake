tessary_module(platform/settings DEPS platform/log LIBS nlohmann_json::nlohmann_json)
