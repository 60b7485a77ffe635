tessary_module(filetools DEPS platform/zip platform/web platform/log TEST_LIBS tessary_devserver)
