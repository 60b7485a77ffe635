tessary_module(platform/trace LIBS Threads::Threads)
