tessary_module(filetools DEPS script platform/zip platform/web platform/reflect platform/script platform/log TEST_LIBS tessary_devserver)
