#pragma once
// A throwaway PostgreSQL for one test: a cluster made in a fresh temporary
// folder from Debian's postgresql binaries, listening on a free loopback port
// (and a socket in that folder), with one database and a password-less
// superuser. Stopped and removed with the object. As root the server runs as
// `nobody`, since PostgreSQL refuses to run as root. The first cluster keeps a
// copy of its fresh data folder in the temporary folder
// ("quillora-pg-template-<version>-<uid>"), which later ones start from.
//
//   testing_support::PostgresCluster cluster;
//   if (!cluster.Started()) FAIL() << cluster.Error();
//   service options: .database = cluster.Url();
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

enum class ClusterDurability {
    ThrownAway,     // no flush to disk: a test's data dies with it anyway
    AsInProduction  // every commit flushed, for measurements that compare engines
};

class PostgresCluster {
  public:
    // The newest /usr/lib/postgresql/<version>/bin holding initdb and pg_ctl.
    static std::optional<std::filesystem::path> BinaryFolder();
    static bool Installed() { return BinaryFolder().has_value(); }

    explicit PostgresCluster(ClusterDurability durability = ClusterDurability::ThrownAway);
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool Started() const { return _started; }
    // Stops the server (its clients' connections drop) and starts it again on the same port.
    bool Restart();
    // Why it did not start, with the end of the server's own output.
    const std::string& Error() const { return _error; }

    // "postgres://quillora@127.0.0.1:<port>/quillora"
    std::string Url() const;
    int Port() const { return _port; }

  private:
    // Who the server runs as: ourselves, or `nobody` when we are root.
    struct ServerUser {
        bool change = false;
        uid_t uid = 0;
        gid_t gid = 0;
    };
    static std::optional<ServerUser> FindServerUser();

    bool Start();
    bool CopyTemplate(const ServerUser& user);
    bool MakeTemplate(const ServerUser& user, const std::filesystem::path& saved);
    bool StartServer();
    // Sets the error, with the end of the logs; false.
    bool Fail(const std::string& what);
    // Runs a program (no shell) as the server's user, its output into the log; true on exit 0.
    bool Run(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    std::string LogTail() const;

    ClusterDurability _durability;
    std::filesystem::path _bin;
    std::filesystem::path _folder;
    int _port = -1;
    bool _started = false;
    bool _running = false;
    std::string _error;
};

}  // namespace testing_support
