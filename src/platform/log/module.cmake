tessary_module(platform/log LIBS fmt::fmt Threads::Threads)
