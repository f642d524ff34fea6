// Fontconfig keeps its caches until the process ends and never frees some of
// them; the leak checker is told to look past that library alone.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
