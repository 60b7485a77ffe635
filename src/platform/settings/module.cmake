tessary_module(platform/settings DEPS platform/json platform/log LIBS nlohmann_json::nlohmann_json)
