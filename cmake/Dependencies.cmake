# All dependencies come from Debian packages (./run setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
if(TESSARY_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TESSARY_BENCH)
  find_package(benchmark REQUIRED)
endif()
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
# Debian's cpp-httplib is a compiled library; its pkg-config file carries the defines it was built
# with (they change class layouts), so it is used only through this target.
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# stb (header-only): /usr/include/stb
add_library(stb::stb INTERFACE IMPORTED)
target_include_directories(stb::stb SYSTEM INTERFACE /usr/include/stb)
# asio standalone (header-only)
add_library(asio::asio INTERFACE IMPORTED)
target_compile_definitions(asio::asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
# ThreadSanitizer does not model the fences asio adds around handlers (its queues are locked
# anyway); without them the sanitizer sees the real synchronisation only.
if(CMAKE_CXX_FLAGS MATCHES "sanitize=thread")
  target_compile_definitions(asio::asio INTERFACE ASIO_DISABLE_FENCED_BLOCK)
endif()
target_link_libraries(asio::asio INTERFACE Threads::Threads)
