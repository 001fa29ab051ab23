// The prebuilt cpp-httplib library (test and backend servers) is not
// instrumented: the thread sanitizer sees the memcpy and memcmp calls it makes
// but not the locks around them. The test fakes hand data to the test through
// the network, an order the sanitizer cannot see either. Our own server's
// handlers stay checked. Mesa's software rasteriser is not instrumented
// either: its threads' fences show as races on its own mutexes. The library's
// function-local static regexes are made under its own (unseen) init guard and
// then read by our instantiations of the regex templates on other threads.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n"
           "called_from_lib:swrast_dri.so\n"
           "race:swrast_dri.so\n"
           "race:std::__detail::_BracketMatcher\n"
           "race:testing_rest::FakeServer\n"
           "race:testing_support::LoopbackServer\n";
}
