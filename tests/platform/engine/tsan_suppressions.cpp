// The thread sanitizer sees inside the prebuilt cpp-httplib library (our test
// server) but not the atomics it was compiled with, and reports races between
// its own pool threads. Our code never shares its memory; skip those reports.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libcpp-httplib.so\n";
}
