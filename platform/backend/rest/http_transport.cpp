#include "platform/backend/rest/http_transport.h"

#include <memory>

#include "platform/engine/file_address.h"
#include "platform/engine/web_worker.h"

namespace backend {
namespace {

constexpr long kStallSeconds = 60;

}  // namespace

void SendHttp(HttpRequest request, std::function<void(HttpResponse)> done) {
    engine::TransferSpec spec;
    spec.url = std::move(request.url);
    spec.method = std::move(request.method);
    spec.headers = std::move(request.headers);
    spec.body.assign(request.body.begin(), request.body.end());
    // A service that stops answering fails the request instead of holding it forever.
    spec.stallSeconds = kStallSeconds;
    engine::WebWorker::Instance().Start(
        std::move(spec), std::make_shared<engine::TransferControl>(),
        [done = std::move(done)](engine::TransferOutcome outcome) {
            HttpResponse response;
            response.status = outcome.result == engine::WebRequestResult::ConnectionError
                                  ? 0
                                  : outcome.responseCode;
            response.body.assign(outcome.data.begin(), outcome.data.end());
            if (response.status == 0) response.error = outcome.error;
            done(std::move(response));
        });
}

void ReadLocalFile(const std::string& fileAddress,
                   std::function<void(bool ok, std::string bytes, std::string error)> done) {
    if (!engine::IsFileAddress(fileAddress)) {
        done(false, {}, "Not a file address: " + fileAddress);
        return;
    }
    engine::TransferSpec spec;
    spec.url = fileAddress;
    engine::WebWorker::Instance().Start(
        std::move(spec), std::make_shared<engine::TransferControl>(),
        [done = std::move(done)](engine::TransferOutcome outcome) {
            if (outcome.result != engine::WebRequestResult::Success) {
                done(false, {}, outcome.error);
                return;
            }
            done(true, std::string(outcome.data.begin(), outcome.data.end()), {});
        });
}

}  // namespace backend
