tessary_module(filetools DEPS script platform/zip platform/web platform/log TEST_LIBS tessary_devserver)
