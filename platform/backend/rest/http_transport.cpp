/*
 * Turns requests into orders for the engine's web worker and its outcomes back into HTTP responses
 * or file bytes. Both functions move the caller's callback into the order's completion handler and
 * return without waiting for the transfer.
 */
#include "platform/backend/rest/http_transport.h"

#include <memory>

#include "platform/engine/file_address.h"
#include "platform/engine/web_worker.h"

namespace backend {
namespace {

constexpr long kStallSeconds = 60;

}  // namespace

void SendHttp(HttpRequest request, std::function<void(HttpResponse)> done) {
    engine::TransferOrder order;
    order.url = std::move(request.url);
    order.method = std::move(request.method);
    order.headers = std::move(request.headers);
    order.body.assign(request.body.begin(), request.body.end());
    // A service that stops answering fails the request instead of holding it forever.
    order.stallSeconds = kStallSeconds;
    engine::WebWorker::Instance().Start(
        std::move(order), std::make_shared<engine::TransferControl>(),
        [done = std::move(done)](engine::TransferOutcome outcome) {
            HttpResponse response;
            // Only a connection error becomes status 0 with an error text. A response code such as
            // 404 is passed on as an answer, with the error left empty, so callers must check the
            // status too.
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
    // The worker also fetches web addresses, so this check keeps the function to local files. On
    // refusal the callback runs at once on the caller's thread, not on the worker's.
    if (!engine::IsFileAddress(fileAddress)) {
        done(false, {}, "Not a file address: " + fileAddress);
        return;
    }
    engine::TransferOrder order;
    order.url = fileAddress;
    engine::WebWorker::Instance().Start(
        std::move(order), std::make_shared<engine::TransferControl>(),
        [done = std::move(done)](engine::TransferOutcome outcome) {
            if (outcome.result != engine::WebRequestResult::Success) {
                done(false, {}, outcome.error);
                return;
            }
            done(true, std::string(outcome.data.begin(), outcome.data.end()), {});
        });
}

}  // namespace backend
