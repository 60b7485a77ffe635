tessary_module(platform/app DEPS platform/json platform/log platform/math platform/reflect LIBS nlohmann_json::nlohmann_json)
