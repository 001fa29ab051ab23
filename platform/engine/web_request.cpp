/*
 * Carries a request from its making to its end on the main thread, while the transfer runs on the
 * web worker. The factories fill an order inside a shared state, Send() hands that order to the
 * worker, and the outcome comes back through the main-thread queue into State::Finish. Until then
 * the two sides share the transfer control, whose counters feed the progress and whose flag
 * cancels. The worker's callback holds the state weakly, so an outcome that arrives after the
 * request was released is dropped.
 */
#include "platform/engine/web_request.h"

#include <algorithm>
#include <utility>

#include "platform/engine/debug.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/engine/settings.h"
#include "platform/engine/web_worker.h"

namespace engine {

struct WebRequest::State {
    State() = default;
    State(std::string url, std::string method, ResponseDecoding decoding) {
        order.url = std::move(url);
        order.method = std::move(method);
        order.decoding = decoding;
        // Both limits are taken when the request is made; a settings change between then and
        // Send() does not reach it.
        order.stallSeconds = Settings::Current().webStallSeconds;
        order.maxBodyBytes = Settings::Current().webBodyBytes;
    }

    TransferOrder order;  // the body moves to the worker on Send()
    bool sent = false;
    bool done = false;
    bool disposed = false;
    WebRequestResult result = WebRequestResult::InProgress;
    std::string error;
    long responseCode = 0;
    std::uint64_t downloadedBytes = 0;  // final count, once done
    std::vector<std::uint8_t> data;
    Texture2D texture;
    std::shared_ptr<TransferControl> control;  // from Send() on

    // The first ending wins. `control` is used without a null check because this runs from the
    // completion that Send() registers, after Send() has set it.
    void Finish(TransferOutcome outcome) {
        if (done) return;
        done = true;
        result = outcome.result;
        error = std::move(outcome.error);
        responseCode = outcome.responseCode;
        data = std::move(outcome.data);
        downloadedBytes = control->received;
        // The worker delivers plain pixels; the texture is made from them here, on the main
        // thread.
        if (result == WebRequestResult::Success && order.decoding == ResponseDecoding::Image) {
            auto& image = outcome.image;
            texture = Texture2D::FromPixels(image.width, image.height, std::move(image.pixels));
        }
    }
};

WebRequest::WebRequest(std::shared_ptr<State> state) : _state(std::move(state)) {}

WebRequest WebRequest::Get(std::string url) {
    return WebRequest(std::make_shared<State>(std::move(url), "GET", ResponseDecoding::None));
}

WebRequest WebRequest::GetTexture(std::string url) {
    return WebRequest(std::make_shared<State>(std::move(url), "GET", ResponseDecoding::Image));
}

WebRequest WebRequest::Download(std::string url, std::filesystem::path file) {
    auto state = std::make_shared<State>(std::move(url), "GET", ResponseDecoding::None);
    state->order.saveTo = std::move(file);
    return WebRequest(std::move(state));
}

WebRequest WebRequest::Post(std::string url, std::vector<std::uint8_t> body,
                            std::string contentType) {
    auto state = std::make_shared<State>(std::move(url), "POST", ResponseDecoding::None);
    state->order.body = std::move(body);
    WebRequest request(std::move(state));
    // Going through SetRequestHeader applies its line-break check: a refused content type is
    // logged and the request is returned without it.
    if (!contentType.empty()) request.SetRequestHeader("Content-Type", std::move(contentType));
    return request;
}

WebRequest WebRequest::Put(std::string url, std::vector<std::uint8_t> body,
                           std::string contentType) {
    auto request = Post(std::move(url), std::move(body), std::move(contentType));
    request._state->order.method = "PUT";
    return request;
}

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    if (this != &other) {
        // Replacing `_state` alone would drop the old request without telling the worker to stop
        // its transfer.
        Dispose();
        _state = std::move(other._state);
    }
    return *this;
}

WebRequest::~WebRequest() {
    Dispose();
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    if (!_state || _state->sent || _state->disposed) {
        Debug::LogError("WebRequest: headers must be set before the request is sent");
        return;
    }
    // A header becomes one "name: value" line, so a value such as "a\r\nX: b" would add a second
    // header.
    auto breaksLine = [](const std::string& text) {
        return text.find_first_of("\r\n") != std::string::npos;
    };
    if (name.empty() || breaksLine(name) || breaksLine(value)) {
        Debug::LogError("WebRequest: refused the header \"" + name +
                        "\": empty name or a line break");
        return;
    }
    _state->order.headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::Send() {
    if (!_state || _state->disposed) {
        Debug::LogError("WebRequest: Send without a request or after Dispose");
        return;
    }
    if (_state->sent) return;
    _state->sent = true;
    _state->control = std::make_shared<TransferControl>();
    // The address and the decoding kind must stay behind for Url() and Finish; the body is not
    // needed here again and is left empty.
    auto order = _state->order;
    order.body = std::move(_state->order.body);
    WebWorker::Instance().Start(
        std::move(order), _state->control,
        [weak = std::weak_ptr<State>(_state)](TransferOutcome outcome) {
            // Runs on the worker thread, so it just forwards. The weak reference is locked when
            // the queue drains, which keeps the last release of the state off the worker.
            // `disposed` covers a request that was disposed but still exists when its queued
            // outcome arrives.
            MainThreadQueue::Instance().Post([weak, outcome = std::move(outcome)]() mutable {
                auto state = weak.lock();
                if (state && !state->disposed) state->Finish(std::move(outcome));
            });
        });
}

void WebRequest::Dispose() {
    if (!_state || _state->disposed) return;
    auto& state = *_state;
    state.disposed = true;
    // A request that had already ended keeps its result and error and loses its data and texture.
    // One that was never sent has no control, so there is nothing to cancel or count.
    if (!state.done) {
        if (state.control) WebWorker::Instance().Cancel(*state.control);
        state.done = true;
        state.result = WebRequestResult::ConnectionError;
        state.error = "Request aborted";
        if (state.control) state.downloadedBytes = state.control->received;
    }
    state.data = {};
    state.texture = {};
}

const WebRequest::State& WebRequest::Read() const {
    static const State none;
    return _state ? *_state : none;
}

const std::string& WebRequest::Url() const {
    return Read().order.url;
}
bool WebRequest::IsDone() const {
    return Read().done;
}
WebRequestResult WebRequest::Result() const {
    return Read().result;
}
const std::string& WebRequest::Error() const {
    return Read().error;
}
long WebRequest::ResponseCode() const {
    return Read().responseCode;
}
const std::vector<std::uint8_t>& WebRequest::Data() const {
    return Read().data;
}
Texture2D WebRequest::Texture() const {
    return Read().texture;
}

std::uint64_t WebRequest::DownloadedBytes() const {
    const auto& state = Read();
    // Once done, the count stored at the end is used, so a cancelled transfer that is still
    // winding down cannot change it.
    if (state.done || !state.control) return state.downloadedBytes;
    return state.control->received;
}

float WebRequest::DownloadProgress() const {
    const auto& state = Read();
    if (state.done) return 1.0f;
    if (!state.control) return 0.0f;
    const auto expected = state.control->expected.load();
    // Zero means the size is not known. With 512 of 2048 bytes received the result is 0.25; the
    // cap holds it at 1 if more arrives than was announced.
    if (expected == 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(state.control->received.load()) / expected);
}

}  // namespace engine
