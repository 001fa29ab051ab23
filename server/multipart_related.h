#pragma once
// A multipart/related body (metadata part, then the bytes) read as it arrives:
// each part's bytes go to the caller in pieces, so a large file never has to
// be in memory whole.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// The boundary named by a multipart content type; nullopt when it names none.
std::optional<std::string> MultipartBoundary(std::string_view contentType);

class MultipartReader {
  public:
    // `start` is told of each part's content type ("" when it names none) before
    // its bytes; `bytes` gets them in pieces. Either returning false stops the read.
    using PartStart = std::function<bool(std::size_t part, const std::string& contentType)>;
    using PartBytes = std::function<bool(std::size_t part, std::string_view bytes)>;

    MultipartReader(std::string_view boundary, PartStart start, PartBytes bytes);

    // False once the body is malformed or a callback refused; the rest is ignored.
    bool Feed(std::string_view chunk);
    // The closing delimiter came: every part was delivered whole.
    bool Finished() const { return _state == State::Done; }
    std::size_t Parts() const { return _parts; }

  private:
    enum class State { Preamble, AfterDelimiter, Headers, Body, Done, Failed };

    bool Step();
    bool Fail();

    std::string _delimiter;  // "--<boundary>"
    std::string _separator;  // "\r\n--<boundary>", which ends a part's body
    PartStart _start;
    PartBytes _bytes;
    State _state = State::Preamble;
    std::string _held;  // bytes not yet placed: a delimiter may start in them
    std::size_t _parts = 0;
};

}  // namespace server
