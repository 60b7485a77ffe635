tessary_module(script DEPS platform/script platform/reflect platform/settings platform/assetpkg platform/app platform/log LIBS nlohmann_json::nlohmann_json fmt::fmt BZip2::BZip2 PkgConfig::LUA)
