tessary_module(platform/app DEPS platform/log platform/math LIBS nlohmann_json::nlohmann_json)
