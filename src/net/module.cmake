tessary_module(net DEPS boot platform/scene platform/script platform/reflect platform/log LIBS Threads::Threads)
