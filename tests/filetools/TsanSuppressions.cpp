// Debian's cpp-httplib (the test servers) is built without ThreadSanitizer, so its internal
// synchronisation is invisible to it and accesses inside the library look racy. Reports with a
// frame inside the library are dropped; the downloads under test run with no library frame and
// stay fully checked.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() { return "race:libcpp-httplib.so\n"; }
#endif
