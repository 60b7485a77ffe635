tessary_module(platform/web DEPS platform/log platform/trace LIBS CURL::libcurl OpenSSL::Crypto ZLIB::ZLIB isal::isal Threads::Threads TEST_LIBS tessary_devserver OpenSSL::SSL)
