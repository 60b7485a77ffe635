tessary_module(platform/assetpkg DEPS platform/log platform/app platform/web platform/trace
  LIBS nlohmann_json::nlohmann_json OpenSSL::Crypto ZLIB::ZLIB isal::isal stb::stb Threads::Threads
  TEST_LIBS tessary_devserver)
