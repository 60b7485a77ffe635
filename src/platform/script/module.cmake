tessary_module(platform/script DEPS platform/reflect platform/log platform/trace LIBS PkgConfig::LUA)
