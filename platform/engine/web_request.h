#pragma once
// A request for bytes or a texture from an http(s) address, or from a
// "file://" address followed by an absolute path (see file_address.h).
//
// Main thread only. Nothing starts before Send(). The transfer (and the
// decoding of a texture) runs on the web worker thread; its end is posted to
// the main-thread queue, so IsDone(), the result, the error, the response code
// and the data change only while that queue drains. The byte count and the
// progress are the exception: they follow the transfer as it goes.
//
// A request is released with Dispose() or by its destructor. Releasing an
// unfinished request aborts its transfer; nothing of it arrives later.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/texture_2d.h"

namespace engine {

enum class WebRequestResult {
    InProgress,
    Success,
    ConnectionError,      // no answer: unreachable host, refused, missing file, aborted
    ProtocolError,        // the server answered with a status of 400 or more
    DataProcessingError,  // the answer arrived but could not be decoded
};

class WebRequest {
  public:
    static WebRequest Get(std::string url);
    // The body decoded as a JPEG or PNG image into Texture().
    static WebRequest GetTexture(std::string url);
    // http(s) only: the body goes to `file` as it arrives, not into Data();
    // a failed request leaves no file.
    static WebRequest Download(std::string url, std::filesystem::path file);
    // http(s) only; an empty content type sends none.
    static WebRequest Post(std::string url, std::vector<std::uint8_t> body,
                           std::string contentType);
    static WebRequest Put(std::string url, std::vector<std::uint8_t> body, std::string contentType);

    WebRequest() = default;  // no request: reads as never sent
    WebRequest(WebRequest&&) noexcept = default;
    WebRequest& operator=(WebRequest&& other) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();

    // Before Send(). A name or value holding a line break is refused (logged).
    void SetRequestHeader(std::string name, std::string value);
    void Send();

    // Aborts the transfer if it has not ended (the result becomes a connection
    // error "Request aborted") and frees the data; a texture taken from the
    // request stays with whoever took it. Safe to call more than once.
    void Dispose();

    const std::string& Url() const;
    bool IsDone() const;
    WebRequestResult Result() const;
    const std::string& Error() const;  // empty unless the request failed
    long ResponseCode() const;         // the HTTP status; 0 for file addresses and without answer
    std::uint64_t DownloadedBytes() const;
    // 0 to 1 while the body arrives, when its size is known (else 0); 1 once done.
    float DownloadProgress() const;
    const std::vector<std::uint8_t>& Data() const;  // the body (also of an error answer)
    Texture2D Texture() const;                      // no texture unless a texture request succeeded

  private:
    struct State;
    explicit WebRequest(std::shared_ptr<State> state);
    const State& Read() const;

    // The worker's completion holds only a weak reference to it.
    std::shared_ptr<State> _state;
};

}  // namespace engine
