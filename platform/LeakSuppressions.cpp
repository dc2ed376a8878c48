// What a leak checker in a sanitizer build must not count: memory that the
// libraries below the layer keep until the process ends on purpose.
// Fontconfig keeps its parsed configuration (the layer loads it once and
// never frees it); D-Bus, which SDL starts for the desktop's services, and
// the X libraries keep their connections' state.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libSDL2\n"
           "leak:libX11.so\n";
}
