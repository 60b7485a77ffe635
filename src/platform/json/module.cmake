tessary_module(platform/json DEPS platform/log LIBS nlohmann_json::nlohmann_json)
