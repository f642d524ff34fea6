// Fontconfig keeps a cache for the life of the process that Qt's text
// drawing fills and nobody frees; the leak checker is told to look past it.
// OpenSSL's objects of a TLS connection that a test's answer cut short are
// freed by Qt's network thread, which a loaded machine may not run before the
// process ends; their stacks end inside libcrypto (built without frame
// pointers), so nothing tells them from a leak of our own. The edition's
// tests look past libcrypto's allocations; the verifier's own keys and
// contexts are held by owners that free them.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libcrypto.so\n";
}
