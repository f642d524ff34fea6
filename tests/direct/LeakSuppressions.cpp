// Fontconfig keeps a cache for the life of the process that Qt's text
// drawing fills and nobody frees; the leak checker is told to look past it.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
