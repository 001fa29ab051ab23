/*
 * Holds the state of the scripted backend and decides how its requests end. A request has its
 * record in _requests and its answer functions in _entries under the same index, and that index is
 * how tests refer to it. Dispatch may answer a request by rule or automatically; otherwise it
 * stays pending until the test completes, fails or cancels it. Every answer goes through
 * Unanswered, which lets a request be answered only once. The service objects are created on first
 * use and reach back through weak pointers, so this object must itself be owned by a shared
 * pointer.
 */
#include "tests/support/backend/scripted_services.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/backend/service_exception.h"
#include "tests/support/backend/scripted_analytics.h"
#include "tests/support/backend/scripted_app.h"
#include "tests/support/backend/scripted_auth.h"
#include "tests/support/backend/scripted_database.h"
#include "tests/support/backend/scripted_links.h"
#include "tests/support/backend/scripted_messaging.h"
#include "tests/support/backend/scripted_storage.h"
#include "tests/support/backend/scripted_user.h"

namespace testing_support {

const char* RequestKindName(RequestKind kind) {
    switch (kind) {
        case RequestKind::FixDependencies:
            return "FixDependencies";
        case RequestKind::CreateUser:
            return "CreateUser";
        case RequestKind::SignInWithPassword:
            return "SignInWithPassword";
        case RequestKind::SignInWithCredential:
            return "SignInWithCredential";
        case RequestKind::DeleteUser:
            return "DeleteUser";
        case RequestKind::UpdateEmail:
            return "UpdateEmail";
        case RequestKind::UpdateProfile:
            return "UpdateProfile";
        case RequestKind::UpdatePassword:
            return "UpdatePassword";
        case RequestKind::DatabaseGet:
            return "DatabaseGet";
        case RequestKind::DatabaseSet:
            return "DatabaseSet";
        case RequestKind::DatabaseSetRawJson:
            return "DatabaseSetRawJson";
        case RequestKind::DatabaseRemove:
            return "DatabaseRemove";
        case RequestKind::StoragePutFile:
            return "StoragePutFile";
        case RequestKind::StorageGetDownloadUrl:
            return "StorageGetDownloadUrl";
        case RequestKind::StorageDelete:
            return "StorageDelete";
        case RequestKind::ShortLink:
            return "ShortLink";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

ScriptedServices::ScriptedServices() = default;
ScriptedServices::~ScriptedServices() = default;

// The weak pointer is usable only if a shared pointer already owns this object, as ScriptedBackend
// arranges; otherwise it would be empty and the app would act as if the services were gone.
std::shared_ptr<backend::App> ScriptedServices::GetApp() {
    if (!_app) _app = std::make_shared<ScriptedApp>(weak_from_this());
    return _app;
}

std::shared_ptr<backend::Auth> ScriptedServices::GetAuth() {
    if (!_auth) _auth = std::make_shared<ScriptedAuth>(weak_from_this());
    return _auth;
}

std::shared_ptr<backend::Database> ScriptedServices::GetDatabase() {
    if (!_database) _database = std::make_shared<ScriptedDatabase>(weak_from_this());
    return _database;
}

std::shared_ptr<backend::Storage> ScriptedServices::GetStorage() {
    if (!_storage) _storage = std::make_shared<ScriptedStorage>(weak_from_this());
    return _storage;
}

std::shared_ptr<backend::DynamicLinks> ScriptedServices::GetDynamicLinks() {
    if (!_links) _links = std::make_shared<ScriptedLinks>(weak_from_this());
    return _links;
}

// Messaging gets no pointer back, since it makes no requests and only posts what the test raises.
std::shared_ptr<backend::Messaging> ScriptedServices::GetMessaging() {
    if (!_messaging) _messaging = std::make_shared<ScriptedMessaging>();
    return _messaging;
}

std::shared_ptr<backend::Analytics> ScriptedServices::GetAnalytics() {
    if (!_analytics) _analytics = std::make_shared<ScriptedAnalytics>(weak_from_this());
    return _analytics;
}

// Returns copies, so a later answer does not show in their `answered` flags.
std::vector<ScriptedRequest> ScriptedServices::Requests(RequestKind kind) const {
    std::vector<ScriptedRequest> found;
    for (const auto& request : _requests) {
        if (request.kind == kind) found.push_back(request);
    }
    return found;
}

// Gives indices into the full request list. With three requests of which the middle one is
// answered, the result is 0 and 2, ready to pass to Complete or Fail.
std::vector<std::size_t> ScriptedServices::Pending() const {
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < _requests.size(); ++i) {
        if (!_requests[i].answered) pending.push_back(i);
    }
    return pending;
}

std::vector<std::size_t> ScriptedServices::Pending(RequestKind kind) const {
    std::vector<std::size_t> pending;
    for (std::size_t i : Pending()) {
        if (_requests[i].kind == kind) pending.push_back(i);
    }
    return pending;
}

// Claims a request for answering. A bad index or a second answer fails the test and gives null,
// and the callers then do nothing. The returned pointer is good only until new requests are added.
ScriptedServices::Entry* ScriptedServices::Unanswered(std::size_t index) {
    if (index >= _requests.size()) {
        ADD_FAILURE() << "no request " << index << " (" << _requests.size() << " made)";
        return nullptr;
    }
    if (_requests[index].answered) {
        ADD_FAILURE() << "request " << index << " (" << RequestKindName(_requests[index].kind)
                      << " " << _requests[index].path << ") was answered before";
        return nullptr;
    }
    // Set before the answer runs, so code triggered by the answer no longer sees this request as
    // pending.
    _requests[index].answered = true;
    return &_entries[index];
}

// Each answer copies the entry's function first: answering may record new
// requests and move the entries.
void ScriptedServices::Complete(std::size_t index) {
    if (auto* entry = Unanswered(index)) {
        auto answer = entry->fromModel;
        answer();
    }
}

void ScriptedServices::CompleteWith(std::size_t index, const std::string& value) {
    if (auto* entry = Unanswered(index)) {
        auto answer = entry->withValue;
        // False means this kind of request has no way to take a value. The request already counts
        // as answered by then.
        if (!answer(value)) {
            ADD_FAILURE() << RequestKindName(_requests[index].kind) << " takes no value";
        }
    }
}

// The link travels as JSON text because CompleteWith takes a single string; ScriptedLinks reads
// the same three keys back.
void ScriptedServices::CompleteShortLink(std::size_t index, backend::ShortDynamicLink link) {
    CompleteWith(index, nlohmann::json{{"url", link.url},
                                       {"previewUrl", link.previewUrl},
                                       {"warnings", link.warnings}}
                            .dump());
}

void ScriptedServices::Fail(std::size_t index, int code, std::string message) {
    // Code 7 without a message gives "The request failed with code 7."
    if (message.empty()) message = "The request failed with code " + std::to_string(code) + ".";
    FailWith(index, std::make_shared<backend::ServiceException>(code, std::move(message)));
}

void ScriptedServices::FailWith(std::size_t index,
                                std::shared_ptr<const backend::Exception> inner) {
    if (auto* entry = Unanswered(index)) {
        auto answer = entry->fail;
        answer(std::move(inner));
    }
}

void ScriptedServices::Cancel(std::size_t index) {
    if (auto* entry = Unanswered(index)) {
        auto answer = entry->cancel;
        answer();
    }
}

void ScriptedServices::CompleteAll() {
    // Pending is asked again after each round because completing a request may cause new ones.
    // Requests a rule put on hold are completed too.
    for (auto pending = Pending(); !pending.empty(); pending = Pending()) {
        for (std::size_t index : pending) Complete(index);
    }
}

// The rule speaks first, and automatic completion applies only if it gave no answer. Hold is an
// answer, so it keeps a request pending even in automatic mode, which nullopt would not.
void ScriptedServices::Dispatch(std::size_t index) {
    std::optional<Answer> answer;
    if (_rule) answer = _rule(_requests[index]);
    if (!answer && _automatic) answer = Answer::Complete();
    if (!answer) return;
    switch (answer->kind) {
        case Answer::Kind::Complete:
            Complete(index);
            break;
        case Answer::Kind::Fail:
            Fail(index, answer->code, answer->message);
            break;
        case Answer::Kind::Cancel:
            Cancel(index);
            break;
        case Answer::Kind::Hold:
            break;
    }
}

// Reads the tree directly, without a request or an access check; SetTreeJson writes it the same
// way.
std::string ScriptedServices::TreeJson(std::string_view path) const {
    return _tree.Get(path).dump();
}

void ScriptedServices::SetTreeJson(std::string_view path, std::string_view json) {
    auto value = nlohmann::json::parse(json, nullptr, false);
    // Bad text fails the test and leaves the tree as it was.
    if (value.is_discarded()) {
        ADD_FAILURE() << "not a JSON value: " << json;
        return;
    }
    _tree.Set(path, std::move(value));
}

backend::UserInfo ScriptedServices::AddAccount(backend::UserInfo info, std::string password) {
    // With the counter at 5, an account without an id becomes "user5" and the next one "user6"; an
    // id given by the caller does not advance the counter.
    if (info.userId.empty()) info.userId = "user" + std::to_string(_nextId++);
    if (info.providerId.empty()) info.providerId = "password";
    // The password is what sign-in compares as the account's secret; for accounts of other
    // providers it holds the access token.
    _accounts.push_back({info, std::move(password)});
    return info;
}

// Empty when nobody is signed in, and also before the auth service was first created, which this
// does not do itself.
std::string ScriptedServices::SignedInUid() const {
    auto user = _auth ? _auth->Current() : nullptr;
    return user ? user->UserId() : "";
}

std::optional<std::string> ScriptedServices::AlbumOwner(const std::string& albumId) const {
    auto it = _albumOwners.find(albumId);
    if (it == _albumOwners.end()) return std::nullopt;
    return it->second;
}

// Signs in at once, without a request, a password check or an entry in the account list. Add the
// account separately if later sign-ins must find it.
void ScriptedServices::SignInAs(const backend::UserInfo& info) {
    // Called for its effect: it creates _auth, which is null until first use. The token and
    // message functions below do the same for _messaging.
    GetAuth();
    _auth->SetCurrent(&info);
}

void ScriptedServices::RaiseReceivedLink(std::string url) {
    GetDynamicLinks()->SimulateReceived(url);
}

void ScriptedServices::RaiseTokenReceived(std::string token) {
    GetMessaging();
    _messaging->RaiseToken(std::move(token));
}

void ScriptedServices::RaiseMessageReceived(backend::PushMessage message) {
    GetMessaging();
    _messaging->RaiseMessage(std::move(message));
}

bool ScriptedServices::IsReceivingMessages() const {
    // Asking does not create the messaging service; before its first use the answer is false.
    return _messaging && _messaging->IsReceiving();
}

// Installs a fresh set of services as the current one for as long as this object lives.
ScriptedBackend::ScriptedBackend() : _services(std::make_shared<ScriptedServices>()) {
    backend::Services::SetCurrent(_services);
}

ScriptedBackend::~ScriptedBackend() {
    // Clears the current services rather than restoring earlier ones, so two of these objects
    // should not overlap in lifetime.
    backend::Services::SetCurrent(nullptr);
}

}  // namespace testing_support
