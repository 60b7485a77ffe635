tessary_module(platform/serial DEPS platform/scene platform/reflect platform/assetpkg platform/app platform/log LIBS nlohmann_json::nlohmann_json)
