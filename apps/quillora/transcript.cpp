/*
 * Sends what is written to both the console and a kept copy, counting the characters so that a
 * step's lines can be cut out later.
 */
#include "apps/quillora/transcript.h"

namespace quillora {

int Transcript::overflow(int c) {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    _console.put(static_cast<char>(c));
    _text.put(static_cast<char>(c));
    ++_size;
    return c;
}

std::streamsize Transcript::xsputn(const char* s, std::streamsize n) {
    _console.write(s, n);
    _text.write(s, n);
    _size += static_cast<std::size_t>(n);
    return n;
}

int Transcript::sync() {
    _console.flush();
    return 0;
}

}  // namespace quillora
