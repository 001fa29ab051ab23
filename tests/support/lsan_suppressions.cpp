// Mesa's software rasteriser keeps a few allocations for the life of the
// process (its shader cache and dispatch tables); they are the driver's, not
// ours. Everything of our own stays checked.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libglapi.so\n";
}

// The checker's tracking of the GL libraries' dynamic thread-local blocks
// reads a bogus range and crashes after the tests passed. Our own
// thread-locals are static ones, scanned all the same.
extern "C" const char* __lsan_default_options() {
    return "intercept_tls_get_addr=0";
}
