// Linked into every test program. Debian's cpp-httplib (the tests' loopback servers) is a shared
// library built without ThreadSanitizer, so its internal synchronisation is invisible to the checker
// and accesses inside the library look racy. Reports with a frame inside the library are dropped;
// the client's own HTTP (libcurl) and everything under test run with no such frame and stay checked.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() { return "race:libcpp-httplib.so\n"; }
#endif
