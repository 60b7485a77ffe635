tessary_module(filetools DEPS boot script platform/scene platform/tasks platform/app platform/zip platform/web platform/reflect platform/script platform/log TEST_LIBS tessary_devserver)
