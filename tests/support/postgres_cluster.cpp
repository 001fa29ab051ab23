/*
 * Runs a private PostgreSQL server in a temporary folder by calling initdb, createdb, cp and
 * pg_ctl as child processes. Construction goes through Start, which finds the binaries and the
 * user, makes the folder, fills its data folder from a template shared between processes, and
 * starts the server. Whoever finds no template builds it under a file lock. _running tells the
 * destructor whether there is a server to stop, and _folder names what it removes afterwards.
 */
#include "tests/support/postgres_cluster.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_support {
namespace {

constexpr const char* kUser = "quillora";
constexpr const char* kDatabase = "quillora";

// A port free now; the server may still lose it to someone else, so Start retries.
int FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // The zeroed port lets the kernel pick a free one, which getsockname reads back after the
    // bind.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

}  // namespace

std::optional<PostgresCluster::ServerUser> PostgresCluster::FindServerUser() {
    if (::geteuid() != 0) return ServerUser{false, ::geteuid(), ::getegid()};
    const passwd* entry = ::getpwnam("nobody");
    if (!entry) return std::nullopt;
    return ServerUser{true, entry->pw_uid, entry->pw_gid};
}

std::optional<std::filesystem::path> PostgresCluster::BinaryFolder() {
    std::error_code ec;
    std::vector<std::pair<int, std::filesystem::path>> found;
    // With the error code, a missing folder gives an empty range instead of an exception, and so
    // nullopt.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        auto bin = entry.path() / "bin";
        // atoi gives 0 for a name that does not start with a number, which the next test drops.
        int version = std::atoi(entry.path().filename().c_str());
        if (version > 0 && std::filesystem::exists(bin / "initdb", ec) &&
            std::filesystem::exists(bin / "pg_ctl", ec)) {
            found.emplace_back(version, bin);
        }
    }
    if (found.empty()) return std::nullopt;
    // Pairs compare by number first, so 15 beats 9; as text, "9" would win.
    return std::max_element(found.begin(), found.end())->second;
}

PostgresCluster::PostgresCluster(ClusterDurability durability) : _durability(durability) {
    _started = Start();
}

PostgresCluster::~PostgresCluster() {
    // An immediate stop skips the clean shutdown, which is wasted on data about to be deleted; -w
    // waits for the server to end before its folder goes.
    if (_running)
        Run(_bin / "pg_ctl", {"-D", (_folder / "data").string(), "-m", "immediate", "-w", "stop"});
    std::error_code ec;
    if (!_folder.empty()) std::filesystem::remove_all(_folder, ec);
}

// pg_ctl restart reuses the options of the last start, port included, so Url stays valid. A
// failure leaves _running true, and the destructor still tries to stop the server.
bool PostgresCluster::Restart() {
    return _running && Run(_bin / "pg_ctl", {"-D", (_folder / "data").string(), "-m", "fast", "-w",
                                             "-t", "60", "restart"});
}

std::string PostgresCluster::Url() const {
    return std::string("postgres://") + kUser + "@127.0.0.1:" + std::to_string(_port) + "/" +
           kDatabase;
}

bool PostgresCluster::Start() {
    auto bin = BinaryFolder();
    if (!bin) {
        _error = "PostgreSQL is not installed (no /usr/lib/postgresql/<version>/bin/initdb)";
        return false;
    }
    _bin = *bin;
    auto user = FindServerUser();
    if (!user) {
        _error = "running as root and there is no user 'nobody' to run PostgreSQL as";
        return false;
    }
    // Under /tmp: the server's user must reach it, and its socket path must stay short.
    std::string pattern = (std::filesystem::temp_directory_path() / "quillora-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        _error = "cannot make a folder for the cluster";
        return false;
    }
    // Set only once the folder exists: the destructor deletes whatever this names, and Run keeps
    // its log there.
    _folder = pattern;
    // mkdtemp makes the folder with mode 0700, so without the new owner the server's user could
    // not enter it.
    if (user->change && ::chown(_folder.c_str(), user->uid, user->gid) != 0) {
        _error = "cannot hand " + _folder.string() + " to nobody";
        return false;
    }
    return CopyTemplate(*user) && StartServer();
}

bool PostgresCluster::CopyTemplate(const ServerUser& user) {
    // initdb is most of a start: the first cluster of the machine (per version
    // and user) keeps its fresh data folder as a template that later ones copy.
    auto base = std::filesystem::temp_directory_path();
    std::string name = "quillora-pg-template-" + _bin.parent_path().filename().string() + "-" +
                       std::to_string(user.uid);
    auto saved = base / name;
    auto data = (_folder / "data").string();
    std::error_code ec;
    // -a keeps owner and modes, which PostgreSQL checks on its data folder before it starts.
    auto copy = [&] { return Run("/bin/cp", {"-a", (saved / "data").string(), data}); };
    // Only a template of ours: the temporary folder is everyone's.
    auto ours = [&] {
        // lstat does not follow a symbolic link, so a link under this name fails the folder test.
        // The mask refuses write access for group or others: 0755 passes, 0775 does not.
        struct stat info {};
        return ::lstat(saved.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
               (info.st_uid == user.uid || info.st_uid == ::geteuid()) &&
               (info.st_mode & 0022) == 0;
    };
    auto use = [&] {
        return ours() ? copy() || Fail("cannot copy the template")
                      : Fail(saved.string() + " is not a template of ours");
    };
    if (std::filesystem::exists(saved, ec)) return use();
    // Tests starting together make it once.
    int lock =
        ::open((base / (name + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // flock waits while another process builds the template. The lock lasts as long as the
    // descriptor, and O_CLOEXEC keeps the server started meanwhile from inheriting it and holding
    // on.
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        if (lock >= 0) ::close(lock);
        return Fail("cannot lock the template");
    }
    // Looked up again because the template may have appeared during the wait for the lock.
    bool made = std::filesystem::exists(saved, ec) ? use() : MakeTemplate(user, saved);
    ::close(lock);
    return made;
}

bool PostgresCluster::MakeTemplate(const ServerUser& user, const std::filesystem::path& saved) {
    auto data = (_folder / "data").string();
    // Encoding and locale are fixed so that the cluster does not depend on the environment of
    // whoever builds the template.
    if (!Run(_bin / "initdb",
             {"-D", data, "-U", kUser, "--auth=trust", "-E", "UTF8", "--locale=C", "--no-sync"})) {
        return Fail("initdb failed");
    }
    // createdb needs a live server. The database it makes becomes part of the template, so
    // clusters started from a copy skip this step.
    if (!StartServer()) return false;
    bool created = Run(_bin / "createdb", {"-h", _folder.string(), "-p", std::to_string(_port),
                                           "-U", kUser, kDatabase});
    // The files are copied only after a clean stop, when they are consistent on disk. A failed
    // stop leaves _running true for the destructor.
    _running = !Run(_bin / "pg_ctl", {"-D", data, "-m", "fast", "-w", "stop"});
    if (!created || _running) return Fail("cannot make the database");
    // Complete before it takes its name, so that no one copies half of it.
    std::string building = (saved.string() + "-XXXXXX");
    // The working folder sits beside the final name, so the rename stays within one file system
    // and happens in one step.
    if (!::mkdtemp(building.data())) return Fail("cannot make the template's folder");
    std::error_code ec;
    if ((user.change && ::chown(building.c_str(), user.uid, user.gid) != 0) ||
        !Run("/bin/cp", {"-a", data, building + "/data"})) {
        std::filesystem::remove_all(building, ec);
        return Fail("cannot save the template");
    }
    std::filesystem::rename(building, saved, ec);
    if (ec) std::filesystem::remove_all(building, ec);  // another process saved one first
    // Even when the rename failed, this cluster's own data folder is complete and Start can go on
    // with it.
    return true;
}

bool PostgresCluster::Fail(const std::string& what) {
    _error = what + ": " + LogTail();
    return false;
}

bool PostgresCluster::StartServer() {
    auto data = (_folder / "data").string();
    // Each attempt takes a new port, as another process may grab one between the probe and the
    // server's bind. MakeTemplate clears _running after its stop, so Start's later call enters the
    // loop again.
    for (int attempt = 0; attempt < 3 && !_running; ++attempt) {
        _port = FreeLoopbackPort();
        std::string options = "-p " + std::to_string(_port) + " -k " + _folder.string() +
                              " -c listen_addresses=127.0.0.1";
        if (_durability == ClusterDurability::ThrownAway) options += " -c fsync=off";
        _running = Run(_bin / "pg_ctl", {"-D", data, "-l", (_folder / "server.log").string(), "-o",
                                         options, "-w", "-t", "60", "start"});
    }
    return _running || Fail("the server did not start");
}

bool PostgresCluster::Run(const std::filesystem::path& program,
                          const std::vector<std::string>& arguments) {
    auto user = FindServerUser();
    if (!user) return false;
    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The argument array is built before the fork, because allocating memory in the child could
    // hang if another thread held the allocator's lock.
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int log =
        ::open((_folder / "tools.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls until exec.
        if (log >= 0) {
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
        }
        // The user id goes last: once it is given up, the child may no longer change its groups.
        if (user->change && (::setgroups(0, nullptr) != 0 || ::setgid(user->gid) != 0 ||
                             ::setuid(user->uid) != 0)) {
            ::_exit(126);
        }
        // The caller's working folder may be closed to the server's user, so the child moves to
        // one it can enter.
        if (::chdir(_folder.c_str()) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (log >= 0) ::close(log);
    if (child < 0) return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal counts as failed, as do the child's own exits 126 and 127.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string PostgresCluster::LogTail() const {
    std::string tail;
    for (const char* name : {"tools.log", "server.log"}) {
        // A log that does not exist yet reads as empty and gets no heading, such as server.log
        // when initdb fails.
        std::ifstream file(_folder / name);
        std::stringstream text;
        text << file.rdbuf();
        std::string all = text.str();
        // Only the end is kept: of 2000 bytes, the first 500 give way to "...".
        if (all.size() > 1500) all = "..." + all.substr(all.size() - 1500);
        if (!all.empty()) tail += std::string("\n[") + name + "]\n" + all;
    }
    return tail;
}

}  // namespace testing_support
