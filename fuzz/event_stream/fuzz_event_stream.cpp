// The push stream is whatever the server (or anyone between) sends. The input
// is fed in two pieces split at its first byte's value, as a network would
// split it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/backend/rest/event_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t split = data[0] % size;
    const auto* bytes = reinterpret_cast<const char*>(data);
    backend::EventStream::Parser parser;
    auto check = [](const std::string& event) {
        if (event.size() > backend::EventStream::MaxEventBytes) std::abort();
    };
    if (parser.Feed(bytes + 1, split, check)) {
        (void)parser.Feed(bytes + 1 + split, size - 1 - split, check);
    }
    if (parser.line.size() > backend::EventStream::MaxEventBytes ||
        parser.data.size() > backend::EventStream::MaxEventBytes) {
        std::abort();
    }
    return 0;
}
