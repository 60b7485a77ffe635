tessary_module(script DEPS platform/json platform/script platform/scene platform/physics platform/tasks platform/time platform/web platform/random platform/math platform/reflect platform/settings platform/assetpkg platform/app platform/log LIBS nlohmann_json::nlohmann_json fmt::fmt BZip2::BZip2 PkgConfig::LUA OpenSSL::Crypto
  TEST_LIBS tessary_devserver)
