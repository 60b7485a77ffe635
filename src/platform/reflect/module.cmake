tessary_module(platform/reflect DEPS platform/log platform/math LIBS nlohmann_json::nlohmann_json)
