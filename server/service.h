#pragma once
// quillora-backend as a library: the whole service on one HTTP port, for the
// executable and for processes that embed it (the app's loopback default).
//
//   server::Service service({.dataDir = "/var/lib/quillora"});
//   if (!service.Start(&error)) ...;
//   service.BaseUrl();   // "http://127.0.0.1:<port>"
//
// Everything lives in the data folder (or the records in PostgreSQL) and
// survives a restart; the keys are made there on first start (owner-only
// files) and never logged.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/clock.h"
#include "server/logger.h"
#include "server/preview_page.h"

namespace server {

struct ServiceOptions {
    std::filesystem::path dataDir;
    // "": the SQLite file "<dataDir>/service.sqlite". Or a PostgreSQL address,
    // "postgres://user:password@host:port/database"; the files and keys stay in dataDir.
    std::string database;
    std::string host = "127.0.0.1";
    int port = 0;  // 0: a free port, see Port()
    std::string projectId = "quillora";
    std::string bucket = "quillora";
    std::string socialAppId = "quillora-dev";
    std::uint64_t maxUploadBytes = 512ULL << 20;
    // Another accepted short-link domain (say a public address in front of this
    // one); the service's own "<BaseUrl>/l" is always accepted.
    std::string linkDomain;
    // Where short links may lead: a link's target must lie below one of these
    // (the app's site, with its deep-link base). Made elsewhere, a link is
    // refused; stored elsewhere, it no longer redirects.
    std::vector<std::string> linkTargets = {"https://quillora.app/"};
    StoreLinks stores;             // the store buttons of the link pages
    LogSink log;                   // empty: standard error
    std::shared_ptr<Clock> clock;  // empty: the system clock
};

class Service {
  public:
    explicit Service(ServiceOptions options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Opens the data folder and starts answering. False (with the reason) when
    // the folder cannot be used, is in use by another service, or the port is taken.
    bool Start(std::string* error = nullptr);
    // Ends open streams and waits for requests in progress; Start may follow.
    void Stop();
    bool IsRunning() const;

    int Port() const;
    std::string BaseUrl() const;     // "http://<host>:<port>"
    std::string LinkDomain() const;  // "<BaseUrl>/l"
    std::string ApiKey() const;
    std::string AdminKey() const;

  private:
    struct Running;

    ServiceOptions _options;
    std::unique_ptr<Running> _running;
};

}  // namespace server
