#pragma once
// An in-memory backend for unit tests: every role of backend::Services, with
// requests that end when and how the test says. Main thread only.
//
//     testing_support::ScriptedBackend backend;        // installed until it goes
//     backend->AnswerAutomatically(true);              // or answer one by one:
//     auto pending = backend->Pending(RequestKind::DatabaseGet);
//     backend->CompleteWith(pending[0], R"({"linked_albums":""})");
//     backend->Fail(pending[1], 12, "INVALID_PASSWORD");
//     backend->Cancel(pending[2]);
//
// Requests complete synchronously when answered; continuations still run on
// the next drain of the main-thread queue, as with the real client.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/analytics.h"
#include "platform/backend/app.h"
#include "platform/backend/dynamic_link_components.h"
#include "platform/backend/exception.h"
#include "platform/backend/push_message.h"
#include "platform/backend/services.h"
#include "platform/backend/task_completion_source.h"
#include "platform/backend/user.h"
#include "protocol/access_rules.h"
#include "tests/support/backend/scripted_request.h"
#include "tests/support/backend/scripted_tree.h"

namespace testing_support {

class ScriptedApp;
class ScriptedAuth;
class ScriptedDatabase;
class ScriptedStorage;
class ScriptedLinks;
class ScriptedMessaging;
class ScriptedAnalytics;

struct ScriptedAccount {
    backend::UserInfo info;
    std::string secret;  // the password, or the provider's access token
};

struct StoredObject {
    std::string bytes;
    std::string token;  // the download token
};

struct AnalyticsEvent {
    std::string name;
    std::vector<backend::Parameter> parameters;
};

class ScriptedServices : public backend::Services,
                         public std::enable_shared_from_this<ScriptedServices> {
  public:
    ScriptedServices();
    ~ScriptedServices() override;

    std::shared_ptr<backend::App> GetApp() override;
    std::shared_ptr<backend::Auth> GetAuth() override;
    std::shared_ptr<backend::Database> GetDatabase() override;
    std::shared_ptr<backend::Storage> GetStorage() override;
    std::shared_ptr<backend::DynamicLinks> GetDynamicLinks() override;
    std::shared_ptr<backend::Messaging> GetMessaging() override;
    std::shared_ptr<backend::Analytics> GetAnalytics() override;

    // --- Requests, in the order they were made.
    const std::vector<ScriptedRequest>& Requests() const { return _requests; }
    std::vector<ScriptedRequest> Requests(RequestKind kind) const;
    // Indices (into Requests()) of those not answered yet.
    std::vector<std::size_t> Pending() const;
    std::vector<std::size_t> Pending(RequestKind kind) const;

    // --- Answers. Answering an index twice, or one that does not exist, fails the test.
    void Complete(std::size_t index);
    // With the given result: the node's JSON for DatabaseGet, the address for
    // StorageGetDownloadUrl and ShortLink; other kinds take no value.
    void CompleteWith(std::size_t index, const std::string& value);
    void CompleteShortLink(std::size_t index, backend::ShortDynamicLink link);
    // With a ServiceException of `code`.
    void Fail(std::size_t index, int code, std::string message = {});
    // With `inner` as the aggregate's inner exception, exactly as given.
    void FailWith(std::size_t index, std::shared_ptr<const backend::Exception> inner);
    void Cancel(std::size_t index);
    // Completes every pending request in order (also those these answers start).
    void CompleteAll();

    // New requests complete at once from the model (default: they wait).
    void AnswerAutomatically(bool on) { _automatic = on; }
    // Consulted first for every new request.
    void SetRule(AnswerRule rule) { _rule = std::move(rule); }

    // --- The model the requests read and change.
    void SetDependencyStatus(backend::DependencyStatus status) { _dependencies = status; }
    backend::DependencyStatus DependencyStatus() const { return _dependencies; }

    // The tree at `path` as JSON text ("null" for a missing node).
    std::string TreeJson(std::string_view path = "") const;
    void SetTreeJson(std::string_view path, std::string_view json);

    std::map<std::string, StoredObject>& StoredObjects() { return _objects; }

    // The account signed in here, as the service would read it from a
    // request's token ("" for nobody), and an album's owner: its first writer.
    std::string SignedInUid() const;
    std::optional<std::string> AlbumOwner(const std::string& albumId) const;

    // An e-mail/password account; the id is made when `info.userId` is empty.
    backend::UserInfo AddAccount(backend::UserInfo info, std::string password);
    const std::vector<ScriptedAccount>& Accounts() const { return _accounts; }
    // Signs in as a session kept from an earlier run would: no request; the
    // state notification follows.
    void SignInAs(const backend::UserInfo& info);

    // Events of the device, delivered on the main thread at the next drain.
    void RaiseReceivedLink(std::string url);
    void RaiseTokenReceived(std::string token);
    void RaiseMessageReceived(backend::PushMessage message);
    bool IsReceivingMessages() const;

    // Events sent while collection was on.
    const std::vector<AnalyticsEvent>& AnalyticsEvents() const { return _events; }

  private:
    friend class ScriptedApp;
    friend class ScriptedAuth;
    friend class ScriptedUser;
    friend class ScriptedDatabase;
    friend class ScriptedStorage;
    friend class ScriptedLinks;
    friend class ScriptedAnalytics;

    struct Entry {
        std::function<void()> fromModel;
        std::function<bool(const std::string&)> withValue;  // false: the kind takes none
        std::function<void(std::shared_ptr<const backend::Exception>)> fail;
        std::function<void()> cancel;
    };

    // Records the request and answers it as the rule or the mode says.
    // `model` gives the result the model answers with, or throws a
    // backend::ServiceException; `parse` turns a test's value into a result.
    template <typename T>
    backend::Task<T> Submit(
        ScriptedRequest request, std::function<backend::detail::TaskValue<T>()> model,
        std::function<backend::detail::TaskValue<T>(const std::string&)> parse = {});
    void Dispatch(std::size_t index);
    Entry* Unanswered(std::size_t index);

    std::vector<ScriptedRequest> _requests;
    std::vector<Entry> _entries;
    bool _automatic = false;
    AnswerRule _rule;

    backend::DependencyStatus _dependencies = backend::DependencyStatus::Available;
    // The service's own access rules decide over the account signed in here.
    ScriptedTree _tree;
    std::map<std::string, std::string> _albumOwners;
    protocol::AccessRules _accessRules{[this](const std::string& albumId, const std::string& uid) {
        return _albumOwners.try_emplace(albumId, uid).first->second == uid;
    }};
    std::map<std::string, StoredObject> _objects;
    std::vector<ScriptedAccount> _accounts;
    std::vector<AnalyticsEvent> _events;
    int _nextId = 1;

    std::shared_ptr<ScriptedApp> _app;
    std::shared_ptr<ScriptedAuth> _auth;
    std::shared_ptr<ScriptedDatabase> _database;
    std::shared_ptr<ScriptedStorage> _storage;
    std::shared_ptr<ScriptedLinks> _links;
    std::shared_ptr<ScriptedMessaging> _messaging;
    std::shared_ptr<ScriptedAnalytics> _analytics;
};

// Installs a fresh ScriptedServices as backend::Services::Current() for its
// lifetime; reach the services through `->`.
class ScriptedBackend {
  public:
    ScriptedBackend();
    ~ScriptedBackend();
    ScriptedBackend(const ScriptedBackend&) = delete;
    ScriptedBackend& operator=(const ScriptedBackend&) = delete;

    ScriptedServices* operator->() const { return _services.get(); }
    ScriptedServices& operator*() const { return *_services; }

  private:
    std::shared_ptr<ScriptedServices> _services;
};

}  // namespace testing_support

// --- Implementation of the template above.
namespace testing_support {

template <typename T>
backend::Task<T> ScriptedServices::Submit(
    ScriptedRequest request, std::function<backend::detail::TaskValue<T>()> model,
    std::function<backend::detail::TaskValue<T>(const std::string&)> parse) {
    backend::TaskCompletionSource<T> source;
    Entry entry;
    entry.fromModel = [source, model] {
        try {
            if constexpr (std::is_void_v<T>) {
                model();
                source.TrySetResult();
            } else {
                source.TrySetResult(model());
            }
        } catch (const backend::Exception& e) {
            source.TrySetException(e.Clone());
        }
    };
    entry.withValue = [source, parse](const std::string& value) {
        if constexpr (!std::is_void_v<T>) {
            if (parse) return source.TrySetResult(parse(value));
        }
        return false;
    };
    entry.fail = [source](std::shared_ptr<const backend::Exception> error) {
        source.TrySetException(std::move(error));
    };
    entry.cancel = [source] { source.TrySetCanceled(); };
    _requests.push_back(std::move(request));
    _entries.push_back(std::move(entry));
    Dispatch(_requests.size() - 1);
    return source.GetTask();
}

}  // namespace testing_support
