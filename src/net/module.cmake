tessary_module(net DEPS script platform/scene platform/script platform/reflect platform/log LIBS asio::asio Threads::Threads)
