#include "server/service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "server/accounts_api.h"
#include "server/album_owners.h"
#include "server/analytics_api.h"
#include "server/crypto.h"
#include "server/data_folder_lock.h"
#include "server/folder_blob_store.h"
#include "server/http_server.h"
#include "server/links_api.h"
#include "server/push_api.h"
#include "server/push_fan_out.h"
#include "server/service_keys.h"
#include "server/social_login_api.h"
#include "server/storage_api.h"
#include "server/tree_api.h"

namespace server {
namespace {

// Handlers of whole requests never wait on a client, so a few threads per core
// keep up; each open push stream and each large upload in progress holds a
// stream thread.
constexpr std::size_t kRequestThreads = 64;
constexpr std::size_t kStreamThreads = kMaxOpenStreams + 16;

}  // namespace

struct Service::Running {
    explicit Running(const ServiceOptions& options)
        : log(options.log),
          clock(options.clock ? options.clock : std::make_shared<SystemClock>()),
          http(kRequestThreads, kStreamThreads) {}

    Logger log;
    std::shared_ptr<Clock> clock;
    DataFolderLock lock;
    ServiceKeys keys;
    AccountStore accounts;
    SocialIdentityStore social;
    AlbumOwners owners;
    TreeStore tree;
    FileStore files;
    LinkStore links;
    PushHub push;
    EventStore events;
    std::unique_ptr<SignInThrottle> throttle;
    // After the hub, so it ends first: its listener wakes the hub's waits.
    std::unique_ptr<PushFanOut> fanOut;
    std::unique_ptr<SessionTokens> tokens;
    std::unique_ptr<protocol::AccessRules> rules;
    std::unique_ptr<AccountsApi> accountsApi;
    std::unique_ptr<TreeApi> treeApi;
    std::unique_ptr<StorageApi> storageApi;
    std::unique_ptr<LinksApi> linksApi;
    std::unique_ptr<PushApi> pushApi;
    std::unique_ptr<AnalyticsApi> analyticsApi;
    std::unique_ptr<SocialLoginApi> socialLoginApi;
    HttpServer http;
};

Service::Service(ServiceOptions options) : _options(std::move(options)) {}

Service::~Service() {
    Stop();
}

bool Service::Start(std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    if (_running) return true;
    if (!InitCrypto()) {
        *error = "the crypto library cannot start";
        return false;
    }
    std::error_code ec;
    // A folder made here is the owner's alone; one given is left as its owner set it.
    if (!std::filesystem::exists(_options.dataDir, ec)) {
        std::filesystem::create_directories(_options.dataDir, ec);
        ::chmod(_options.dataDir.c_str(), 0700);
    }
    if (!std::filesystem::is_directory(_options.dataDir, ec)) {
        *error = "cannot create " + _options.dataDir.string();
        return false;
    }

    auto running = std::make_unique<Running>(_options);
    Running& r = *running;
    // Processes whose database runs elsewhere form one deployment and share the folder.
    const bool deployment = IsPostgresAddress(_options.database);
    if (!r.lock.Acquire(_options.dataDir, deployment ? FolderUse::Shared : FolderUse::Alone,
                        error)) {
        return false;
    }
    auto keys = ServiceKeys::LoadOrCreate(_options.dataDir, r.log, error);
    if (!keys) return false;
    r.keys = *keys;
    std::string database = _options.database;
    if (database.empty()) {
        database = (_options.dataDir / "service.sqlite").string();
        // SQLite gives its journal files the database's mode: owner-only from the start.
        if (int fd = ::open(database.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            fd >= 0) {
            ::close(fd);
        }
    } else if (!IsPostgresAddress(database)) {
        *error = "the database must be a PostgreSQL address (postgres://...)";
        return false;
    }
    auto blobs = FolderBlobStore::Open(_options.dataDir / "files", error);
    if (!blobs) return false;
    if (!r.accounts.Open(database, r.log, error) || !r.social.Open(database, r.log, error) ||
        !r.owners.Open(database, r.log, error) || !r.tree.Open(database, r.log, error) ||
        !r.files.Open(std::move(blobs), database, r.log, error) ||
        !r.links.Open(database, r.log, error) || !r.push.Open(database, r.log, error) ||
        !r.events.Open(database, r.log, error)) {
        return false;
    }
    r.throttle = std::make_unique<SignInThrottle>(*r.clock);
    if (!r.throttle->Open(database, r.log, error)) return false;
    if (deployment) {
        r.fanOut = std::make_unique<PushFanOut>(database, r.log, [&push = r.push] { push.Wake(); });
        if (!r.fanOut->Start(error)) return false;
        r.push.AnnounceThrough([&fanOut = *r.fanOut] { fanOut.Announce(); });
    }
    r.tokens = std::make_unique<SessionTokens>(r.keys.signingSecret, _options.projectId, *r.clock,
                                               r.accounts);
    r.rules = std::make_unique<protocol::AccessRules>(
        [&owners = r.owners](const std::string& albumId, const std::string& uid) {
            return owners.ClaimOrOwns(albumId, uid);
        });
    r.accountsApi = std::make_unique<AccountsApi>(
        AccountsApiSetup{r.keys.apiKey, _options.socialAppId, *r.clock, r.log, r.accounts,
                         *r.tokens, r.social, r.tree, *r.throttle});
    r.pushApi = std::make_unique<PushApi>(_options.projectId, r.keys.adminKey, *r.clock, r.push);
    r.analyticsApi =
        std::make_unique<AnalyticsApi>(r.keys.apiKey, r.keys.adminKey, *r.clock, r.events);
    r.socialLoginApi = std::make_unique<SocialLoginApi>(_options.socialAppId, *r.clock, r.social);
    r.treeApi = std::make_unique<TreeApi>(r.tree, *r.rules, *r.tokens, *r.clock);
    r.storageApi = std::make_unique<StorageApi>(
        StorageApiSetup{_options.bucket, _options.maxUploadBytes, *r.clock, r.files, r.owners,
                        *r.rules, *r.tokens});

    if (!r.http.Bind(_options.host, _options.port, error)) return false;
    std::vector<std::string> domains = {"http://" + _options.host + ":" +
                                        std::to_string(r.http.Port()) + "/l"};
    std::string extraDomain = _options.linkDomain;
    while (!extraDomain.empty() && extraDomain.back() == '/') extraDomain.pop_back();
    if (!extraDomain.empty()) domains.push_back(extraDomain);
    r.linksApi = std::make_unique<LinksApi>(r.keys.apiKey, domains, _options.linkTargets, *r.clock,
                                            r.links, r.tree, _options.stores);
    auto& routes = r.http.Routes();
    r.accountsApi->Register(routes);
    r.storageApi->Register(routes);
    r.linksApi->Register(routes);
    r.pushApi->Register(routes);
    r.analyticsApi->Register(routes);
    r.socialLoginApi->Register(routes);
    r.treeApi->Register(routes);
    if (!r.http.Start(error)) return false;
    _running = std::move(running);
    _running->log.Info("Serving " + _options.dataDir.string() + " on " + BaseUrl());
    return true;
}

void Service::Stop() {
    if (!_running) return;
    _running->push.Stop();
    _running->http.Stop();
    _running.reset();
}

bool Service::IsRunning() const {
    return _running != nullptr;
}

int Service::Port() const {
    return _running ? _running->http.Port() : -1;
}

std::string Service::BaseUrl() const {
    return "http://" + _options.host + ":" + std::to_string(Port());
}

std::string Service::LinkDomain() const {
    return BaseUrl() + "/l";
}

std::string Service::ApiKey() const {
    return _running ? _running->keys.apiKey : std::string();
}

std::string Service::AdminKey() const {
    return _running ? _running->keys.adminKey : std::string();
}

}  // namespace server
