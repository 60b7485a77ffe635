tessary_module(platform/serial DEPS platform/json platform/scene platform/time platform/reflect platform/assetpkg platform/app platform/log LIBS nlohmann_json::nlohmann_json)
