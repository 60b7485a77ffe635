tessary_module(platform/zip LIBS PkgConfig::LIBZIP)
