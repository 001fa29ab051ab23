#include "server/multipart_related.h"

#include <cctype>

namespace server {
namespace {

// A part's headers beyond this are not a metadata part's.
constexpr std::size_t kMaxHeaderBytes = 16 << 10;

std::string Lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

std::string Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

std::string ContentType(std::string_view headers) {
    std::string type;
    while (!headers.empty()) {
        auto end = headers.find("\r\n");
        std::string_view line = headers.substr(0, end);
        headers = end == std::string_view::npos ? std::string_view{} : headers.substr(end + 2);
        auto colon = line.find(':');
        if (colon != std::string_view::npos &&
            Lower(Trim(line.substr(0, colon))) == "content-type") {
            type = Trim(line.substr(colon + 1));
        }
    }
    return type;
}

}  // namespace

std::optional<std::string> MultipartBoundary(std::string_view contentType) {
    std::string lowered = Lower(contentType);
    auto at = lowered.find("boundary=");
    if (at == std::string::npos) return std::nullopt;
    std::string_view value = contentType.substr(at + 9);
    value = value.substr(0, value.find(';'));
    std::string boundary = Trim(value);
    if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"') {
        boundary = boundary.substr(1, boundary.size() - 2);
    }
    if (boundary.empty()) return std::nullopt;
    return boundary;
}

MultipartReader::MultipartReader(std::string_view boundary, PartStart start, PartBytes bytes)
    : _delimiter("--" + std::string(boundary)),
      _separator("\r\n" + _delimiter),
      _start(std::move(start)),
      _bytes(std::move(bytes)) {}

bool MultipartReader::Fail() {
    _state = State::Failed;
    _held.clear();
    return false;
}

bool MultipartReader::Feed(std::string_view chunk) {
    if (_state == State::Failed) return false;
    if (_state == State::Done) return true;  // the epilogue means nothing
    _held.append(chunk);
    while (Step()) {
    }
    return _state != State::Failed;
}

// Moves on by one state when the held bytes allow it; false when it must wait.
bool MultipartReader::Step() {
    switch (_state) {
        case State::Preamble: {
            auto at = _held.find(_delimiter);
            if (at == std::string::npos) {
                // Keep what could be the delimiter's start.
                if (_held.size() >= _delimiter.size()) {
                    _held.erase(0, _held.size() - _delimiter.size() + 1);
                }
                return false;
            }
            _held.erase(0, at + _delimiter.size());
            _state = State::AfterDelimiter;
            return true;
        }
        case State::AfterDelimiter:
            if (_held.size() < 2) return false;
            if (_held.compare(0, 2, "--") == 0) {
                _held.clear();
                _state = State::Done;
                return false;
            }
            if (_held.compare(0, 2, "\r\n") != 0) return Fail();
            _held.erase(0, 2);
            _state = State::Headers;
            return true;
        case State::Headers: {
            auto end = _held.find("\r\n\r\n");
            if (end == std::string::npos) {
                return _held.size() > kMaxHeaderBytes ? Fail() : false;
            }
            if (!_start(_parts, ContentType(std::string_view(_held).substr(0, end)))) {
                return Fail();
            }
            _held.erase(0, end + 4);
            _state = State::Body;
            return true;
        }
        case State::Body: {
            auto at = _held.find(_separator);
            std::size_t deliver = at;
            if (at == std::string::npos) {
                // All but what could be the separator's start.
                deliver =
                    _held.size() >= _separator.size() ? _held.size() - _separator.size() + 1 : 0;
            }
            if (deliver > 0 && !_bytes(_parts, std::string_view(_held).substr(0, deliver))) {
                return Fail();
            }
            if (at == std::string::npos) {
                _held.erase(0, deliver);
                return false;
            }
            _held.erase(0, at + _separator.size());
            ++_parts;
            _state = State::AfterDelimiter;
            return true;
        }
        case State::Done:
        case State::Failed:
            return false;
    }
    return false;
}

}  // namespace server
