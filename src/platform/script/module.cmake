tessary_module(platform/script DEPS platform/reflect platform/log LIBS PkgConfig::LUA)
