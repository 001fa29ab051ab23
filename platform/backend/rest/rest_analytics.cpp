/*
 * Sends each analytics event as a JSON POST of its own and does not report the outcome to the
 * caller. Send takes the instance id from InstanceId, which makes or loads it on first use, and a
 * failed request ends as a warning in the log.
 */
#include "platform/backend/rest/rest_analytics.h"

#include <nlohmann/json.hpp>
#include <random>
#include <utility>

#include "platform/backend/rest/private_file.h"
#include "platform/backend/rest/rest_call.h"
#include "platform/backend/rest/rest_errors.h"
#include "platform/engine/debug.h"
#include "platform/engine/main_thread_queue.h"
#include "protocol/percent_encoding.h"

namespace backend {
namespace {

// 32 hex digits of 4 bits each give 128 random bits, so two installations practically never share
// an id.
std::string NewInstanceId() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string id;
    for (int i = 0; i < 32; ++i) id += kHex[random() % 16];
    return id;
}

}  // namespace

RestAnalytics::RestAnalytics(std::shared_ptr<const Endpoints> endpoints,
                             std::filesystem::path instanceIdFile)
    : _endpoints(std::move(endpoints)), _instanceIdFile(std::move(instanceIdFile)) {}

// Looks in memory, then in the file, then makes a new id. A missing and an empty file are treated
// alike. If the new id cannot be written, it still serves for the rest of this run.
const std::string& RestAnalytics::InstanceId() {
    if (!_instanceId.empty()) return _instanceId;
    if (!_instanceIdFile.empty()) _instanceId = ReadPrivateFile(_instanceIdFile).value_or("");
    if (_instanceId.empty()) {
        _instanceId = NewInstanceId();
        if (!_instanceIdFile.empty()) WritePrivateFile(_instanceIdFile, _instanceId);
    }
    return _instanceId;
}

void RestAnalytics::Send(const std::string& name, const std::vector<Parameter>& parameters) {
    nlohmann::json params = nlohmann::json::object();
    // Parameters become keys of one object, so a repeated name keeps the last value.
    for (const auto& p : parameters) params[p.name] = p.value;
    nlohmann::json body = {{"app_instance_id", InstanceId()},
                           {"events", {{{"name", name}, {"params", params}}}}};
    std::string url = _endpoints->analytics +
                      "/mp/collect?firebase_app_id=" + protocol::PercentEncode(_endpoints->appId) +
                      "&api_secret=" + protocol::PercentEncode(_endpoints->apiKey);
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.headers = {{"Content-Type", "application/json"}};
    // Text that is not valid UTF-8 would make dump throw; with this handler the bad bytes become
    // replacement characters and the event is still sent.
    request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    OnTaskEnded(Call(std::move(request), ServiceFailure), [name](const Task<HttpResponse>& task) {
        if (!task.IsFaulted()) return;
        std::string why = task.Exception()->InnerExceptions().front()->Message();
        // The request may end on another thread, so the warning is passed to the main thread with
        // its own copies of the strings.
        engine::MainThreadQueue::Instance().Post([name, why] {
            engine::Debug::LogWarning("Analytics event " + name + " not sent: " + why);
        });
    });
}

}  // namespace backend
