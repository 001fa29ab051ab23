// The service under load on loopback: JSON tree writes and reads of one album
// from several clients at once, 32 clients each writing 200 nodes and reading
// them back, short-link preview pages, and a password sign-in (dominated by the
// argon2id hash, on purpose).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bench/write_load.h"
#include "server/database.h"
#include "server/service.h"
#include "server/sign_in_throttle.h"

namespace {

// One running service with a signed-up account and one short link, built once and used by the
// benchmarks here through Shared(). What they write stays in it for the rest of the run, so each
// benchmark keeps to album names of its own.
struct BenchService {
    // The service must be started first: the port, the API key and the link domain used below are
    // read from it afterwards. The account and the link are then made over HTTP, as a client would
    // make them.
    BenchService() {
        // The process id in the folder name keeps two runs at the same time out of each other's
        // data.
        dir = std::filesystem::temp_directory_path() /
              ("quillora-server-bench-" + std::to_string(::getpid()));
        server::ServiceOptions options;
        options.dataDir = dir;
        options.log = [](server::LogLevel, std::string_view) {};
        service = std::make_unique<server::Service>(options);
        // A constructor has no benchmark state to report an error to, so a service that does not
        // start ends the process.
        if (!service->Start()) std::abort();
        httplib::Client client("127.0.0.1", service->Port());
        auto signUp = client.Post(
            "/identitytoolkit.googleapis.com/v1/accounts:signUp?key=" + service->ApiKey(),
            R"({"email":"bench@example.test","password":"secret1","returnSecureToken":true})",
            "application/json");
        idToken = nlohmann::json::parse(signUp->body)["idToken"];
        nlohmann::json link = {
            {"dynamicLinkInfo",
             {{"domainUriPrefix", service->LinkDomain()},
              {"link", "https://quillora.app/open?albumid=a1"},
              {"socialMetaTagInfo", {{"socialTitle", "Trip"}, {"socialDescription", "Pages"}}}}}};
        auto created = client.Post(
            "/firebasedynamiclinks.googleapis.com/v1/shortLinks?key=" + service->ApiKey(),
            link.dump(), "application/json");
        std::string shortLink = nlohmann::json::parse(created->body)["shortLink"];
        linkPath = shortLink.substr(shortLink.find("/l/"));
    }
    ~BenchService() {
        // Stopped before its data folder is removed, so that the service is not running on files
        // that vanish. The error code overload keeps a failed removal from throwing out of the
        // destructor.
        service->Stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The service's data folder, where the disk loop and the sign-in throttle also put their
    // databases; the destructor removes them all together.
    std::filesystem::path dir;
    std::unique_ptr<server::Service> service;
    // Sent as the auth query parameter on tree requests and as a bearer token on the upload.
    std::string idToken;
    std::string linkPath;
};

// The first caller builds the service, and benchmark threads that arrive meanwhile wait, as
// initialization of a local static is thread-safe. It lives until the process exits, when the
// destructor stops it and removes the folder.
BenchService& Shared() {
    static BenchService shared;
    return shared;
}

// Each benchmark thread has its own connection and its own album, so threads meet in the service
// but not on the same nodes. One iteration is a PUT of one page followed by a GET of the whole
// album.
void TreeWriteAndRead(benchmark::State& state) {
    auto& shared = Shared();
    httplib::Client client("127.0.0.1", shared.service->Port());
    client.set_keep_alive(true);
    // Without this, small requests could be held back by the TCP stack to be merged, and the
    // latency would show that wait rather than the service.
    client.set_tcp_nodelay(true);
    std::string album = "/albums/bench" + std::to_string(state.thread_index());
    std::string auth = "?auth=" + shared.idToken;
    std::int64_t page = 0;
    for (auto _ : state) {
        std::string body = R"({"image":"albums/x/)" + std::to_string(page) + R"(.jpg","w":1024})";
        // Page numbers wrap at 12 so that the album read back stops growing: write 12 goes to
        // pages/0 again, but with image 12 in its body, so the value differs from the one it
        // replaces.
        auto put = client.Put(album + "/pages/" + std::to_string(page++ % 12) + ".json" + auth,
                              body, "application/json");
        auto get = client.Get(album + ".json" + auth);
        if (!put || put->status != 200 || !get || get->status != 200) {
            state.SkipWithError("request failed");
            break;
        }
    }
    // Two requests per iteration, the PUT and the GET.
    state.SetItemsProcessed(state.iterations() * 2);
}
// Real time, because the work is done on the service's threads, which the CPU time of the
// benchmark thread would leave out.
BENCHMARK(TreeWriteAndRead)->Threads(1)->Threads(8)->UseRealTime();

// One client's durable writes against what the disk allows: a loop of SQLite
// commits (each flushed, as the service's are) in the service's folder for a
// second, then the client's PUTs for a second, their rates side by side.
void OneClientDurableWrites(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kSpan = std::chrono::seconds(1);
    auto& shared = Shared();
    server::Logger quiet([](server::LogLevel, std::string_view) {});
    std::string error;
    // Opened in the service's own folder, so that both rates are measured on the same file system.
    auto disk =
        server::OpenDatabase((shared.dir / "disk.sqlite").string(), "disk", {}, quiet, &error);
    if (!disk || !disk->Execute("CREATE TABLE IF NOT EXISTS commits (n INTEGER PRIMARY KEY)"))
        return state.SkipWithError("the disk loop's database failed");
    httplib::Client client("127.0.0.1", shared.service->Port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    const std::string auth = "?auth=" + shared.idToken;
    for (auto _ : state) {
        std::int64_t commits = 0;
        // The deadline is checked before each commit, so the last one may end slightly past the
        // span. The disk loop finishes before the PUTs begin, so the two do not compete for the
        // disk.
        for (auto end = Clock::now() + kSpan; Clock::now() < end; ++commits) {
            server::Transaction transaction(*disk);
            auto insert = disk->Query("INSERT OR REPLACE INTO commits (n) VALUES (?1)");
            // Keys repeat after 100 rows, so the table stays small and the loop measures the
            // commit rather than a growing tree. The PUTs below likewise cycle through 100 nodes.
            insert.Bind(1, commits % 100);
            if (!insert.Run() || !transaction.Commit()) return state.SkipWithError("commit failed");
        }
        std::int64_t writes = 0;
        for (auto end = Clock::now() + kSpan; Clock::now() < end; ++writes) {
            auto put =
                client.Put("/albums/oneclient/n" + std::to_string(writes % 100) + ".json" + auth,
                           std::to_string(writes), "application/json");
            if (!put || put->status != 200) return state.SkipWithError("write failed");
        }
        const double seconds = std::chrono::duration<double>(kSpan).count();
        state.counters["disk_commits_per_s"] = static_cast<double>(commits) / seconds;
        state.counters["writes_per_s"] = static_cast<double>(writes) / seconds;
        // The share of the disk's commit rate that one client reaches: 400 PUTs against 1000
        // commits gives 0.4.
        state.counters["of_disk"] = static_cast<double>(writes) / static_cast<double>(commits);
    }
}
// One iteration is enough, since the body itself runs for two fixed seconds and reports its own
// rates.
BENCHMARK(OneClientDurableWrites)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// 32 clients at once, each writing 200 nodes of its own album and reading the
// album back: every node must come back with the value written. Reports the
// requests per second and the 99th percentile latency of one request.
void ClientsWriteAndReadBack(benchmark::State& state) {
    constexpr int kClients = 32;
    constexpr int kNodes = 200;
    auto& shared = Shared();
    int round = 0;
    for (auto _ : state) {
        // Each round writes to new albums, so a read cannot be satisfied by nodes left from the
        // round before. The "c" parts round from client number: without it, round 1 client 12 and
        // round 11 client 2 would both be "load112".
        auto figures = bench::WriteAndReadBack(shared.service->Port(), shared.idToken, kClients,
                                               kNodes, "load" + std::to_string(round++) + "c");
        if (!figures.complete) return state.SkipWithError("a write failed or a node was lost");
        state.counters["p99_ms"] = figures.p99Ms;
    }
    // Each client sends 200 PUTs and one GET, so a round counts 32 * 201 = 6432 requests.
    state.SetItemsProcessed(state.iterations() * kClients * (kNodes + 1));
}
BENCHMARK(ClientsWriteAndReadBack)->Iterations(2)->UseRealTime();

// 1,000 clients, each on its own kept-alive connection, all connected at once
// (each has had one answer before any goes on), then 20 reads of an album each.
// Reports the 99th percentile of one request and the slowest client's whole run.
void ThousandKeptAliveClients(benchmark::State& state) {
    constexpr int kClients = 1000;
    constexpr int kRequests = 20;
    auto& shared = Shared();
    const std::string album = "/albums/thousand.json";
    nlohmann::json pages = nlohmann::json::array();
    for (int i = 0; i < 12; ++i)
        pages.push_back({{"image", "albums/thousand/" + std::to_string(i)}});
    httplib::Client owner("127.0.0.1", shared.service->Port());
    if (!owner.Put("/albums/thousand/pages.json?auth=" + shared.idToken, pages.dump(),
                   "application/json")) {
        return state.SkipWithError("write failed");
    }
    for (auto _ : state) {
        std::vector<double> latenciesMs;
        // Sized before the threads start: each client writes only its own slot, so no lock is
        // needed and the vector never reallocates under them.
        std::vector<double> clientMs(kClients);
        std::mutex mutex;
        std::atomic<int> connected{0};
        std::atomic<int> failures{0};
        std::vector<std::thread> clients;
        auto start = std::chrono::steady_clock::now();
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", shared.service->Port());
                client.set_keep_alive(true);
                client.set_read_timeout(60, 0);
                if (!client.Get(album)) ++failures;
                // Counted even when the first request failed; otherwise the other clients would
                // spin below forever waiting for the full thousand.
                ++connected;
                while (connected < kClients) std::this_thread::yield();
                std::vector<double> mine;
                // Taken after the wait, so a client's run covers its 20 reads and not the
                // connecting.
                auto begun = std::chrono::steady_clock::now();
                for (int r = 0; r < kRequests; ++r) {
                    auto sent = std::chrono::steady_clock::now();
                    auto reply = client.Get(album);
                    if (!reply || reply->status != 200) ++failures;
                    mine.push_back(std::chrono::duration<double, std::milli>(
                                       std::chrono::steady_clock::now() - sent)
                                       .count());
                }
                clientMs[static_cast<std::size_t>(c)] =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              begun)
                        .count();
                // The samples are gathered locally and merged once at the end, so waiting for the
                // lock falls outside the measured times.
                std::lock_guard lock(mutex);
                latenciesMs.insert(latenciesMs.end(), mine.begin(), mine.end());
            });
        }
        for (auto& client : clients) client.join();
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (failures > 0) return state.SkipWithError("a client was not served");
        std::sort(latenciesMs.begin(), latenciesMs.end());
        // With 20,000 samples this is index 19,800 of the sorted list. The first request of each
        // client is not among them.
        state.counters["p99_ms"] = latenciesMs[latenciesMs.size() * 99 / 100];
        state.counters["slowest_client_ms"] = *std::max_element(clientMs.begin(), clientMs.end());
        // The time here runs from before the first thread starts, so the connecting request counts
        // too: 1000 * 21 = 21,000 requests.
        state.counters["requests_per_s"] = kClients * (kRequests + 1) / seconds;
    }
}
BENCHMARK(ThousandKeptAliveClients)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One multipart upload of 256 MB, sent as it is made: the process's resident
// memory (sampled) grows by what the service holds of it, not by the file.
void MultipartUploadMemory(benchmark::State& state) {
    constexpr std::size_t kFileBytes = 256 << 20;
    auto& shared = Shared();
    const std::string head =
        "--b\r\nContent-Type: application/json\r\n\r\n{\"name\":\"albums/big/0.mp4\"}\r\n"
        "--b\r\nContent-Type: video/mp4\r\n\r\n";
    const std::string tail = "\r\n--b--\r\n";
    // One block is sent over and over, so the file never exists in memory. It is allocated before
    // the first sample because client and service share this process, and the client's own memory
    // would count as growth.
    const std::string block(64 << 10, 'v');
    auto residentMb = [] {
        std::ifstream statm("/proc/self/statm");
        double pages = 0;
        // The first field is the total program size and the second the resident pages; reading
        // twice into one variable keeps the second. With 4096-byte pages, 25,600 pages give 100
        // MB.
        statm >> pages >> pages;
        return pages * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
    };
    for (auto _ : state) {
        double before = residentMb();
        std::atomic<bool> done{false};
        std::atomic<double> peak{before};
        std::thread sampler([&] {
            while (!done) {
                // Only this thread writes the peak while it runs, so a separate load and store
                // lose nothing. A rise shorter than the 2 ms between samples can go unseen.
                peak = std::max(peak.load(), residentMb());
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        httplib::Client client("127.0.0.1", shared.service->Port());
        client.set_write_timeout(300, 0);
        client.set_read_timeout(300, 0);
        auto reply = client.Post(
            "/v0/b/quillora/o?uploadType=multipart",
            {{"Authorization", "Bearer " + shared.idToken}}, head.size() + kFileBytes + tail.size(),
            [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // Called again and again with the number of bytes already sent, which alone
                // decides the part to continue: head, file or tail. The three must add up to
                // exactly the length announced above.
                if (offset < head.size())
                    return sink.write(head.data() + offset, head.size() - offset);
                std::size_t inFile = offset - head.size();
                if (inFile < kFileBytes) {
                    // The minimum stops the last block at the end of the file, so that the closing
                    // boundary follows at the right offset.
                    return sink.write(block.data(), std::min(block.size(), kFileBytes - inFile));
                }
                std::size_t inTail = inFile - kFileBytes;
                return sink.write(tail.data() + inTail, tail.size() - inTail);
            },
            "multipart/related; boundary=b");
        // Must come before the join, since the sampler loops until it sees the flag.
        done = true;
        sampler.join();
        if (!reply || reply->status != 200) return state.SkipWithError("upload failed");
        state.counters["resident_growth_mb"] = peak - before;
    }
}
BENCHMARK(MultipartUploadMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One GET of an album node with N children: the time per child should stay flat as N grows.
void WideNodeRead(benchmark::State& state) {
    auto& shared = Shared();
    httplib::Client client("127.0.0.1", shared.service->Port());
    client.set_read_timeout(300, 0);
    const auto children = static_cast<int>(state.range(0));
    const std::string album = "/albums/wide" + std::to_string(children) + ".json";
    nlohmann::json node = nlohmann::json::object();
    for (int i = 0; i < children; ++i) node["c" + std::to_string(i)] = i;
    // One PATCH writes all the children before the timing starts. The album is named after its
    // size, so the runs do not add to each other's nodes, and a repeated run writes the same keys
    // again.
    auto written = client.Patch(album + "?auth=" + shared.idToken, node.dump(), "application/json");
    if (!written || written->status != 200) return state.SkipWithError("write failed");
    for (auto _ : state) {
        auto read = client.Get(album);
        if (!read || read->status != 200) return state.SkipWithError("read failed");
    }
    // Counts children rather than requests, so the items per second stay level across the sizes if
    // the cost per child is flat.
    state.SetItemsProcessed(state.iterations() * children);
}
BENCHMARK(WideNodeRead)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Failed sign-ins for ever new addresses with N addresses already in the window:
// the cost of one should not grow with N.
void SignInFailures(benchmark::State& state) {
    server::ManualClock clock;
    server::Logger quiet([](server::LogLevel, std::string_view) {});
    server::SignInThrottle throttle(clock);
    // A database for each size, so the 1000 addresses of one run are not mixed with the 100,000 of
    // the other.
    const auto file = Shared().dir / ("throttle-" + std::to_string(state.range(0)) + ".sqlite");
    if (!throttle.Open(file.string(), quiet, nullptr)) return state.SkipWithError("no database");
    // Fills the window before the timed loop. These addresses start with "old" and the timed ones
    // with "new", so a timed failure never hits an address recorded here.
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        throttle.RecordFailure("old" + std::to_string(i) + "@example.test");
    }
    std::int64_t next = 0;
    for (auto _ : state) {
        clock.Advance(std::chrono::milliseconds(1));
        throttle.RecordFailure("new" + std::to_string(next++) + "@example.test");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SignInFailures)->Arg(1000)->Arg(100000);

// Fetches the short link made in the BenchService constructor, on one connection per thread and
// without a token.
void LinkPreviewPage(benchmark::State& state) {
    auto& shared = Shared();
    httplib::Client client("127.0.0.1", shared.service->Port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (auto _ : state) {
        auto page = client.Get(shared.linkPath + "?d=1");
        if (!page || page->status != 200) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LinkPreviewPage)->Threads(1)->Threads(8)->UseRealTime();

// The email and password must match the account signed up in the BenchService constructor, or each
// reply would be a refusal.
void PasswordSignIn(benchmark::State& state) {
    auto& shared = Shared();
    httplib::Client client("127.0.0.1", shared.service->Port());
    const std::string path = "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=" +
                             shared.service->ApiKey();
    for (auto _ : state) {
        auto reply = client.Post(path, R"({"email":"bench@example.test","password":"secret1"})",
                                 "application/json");
        if (!reply || reply->status != 200) {
            state.SkipWithError("sign-in failed");
            break;
        }
    }
}
BENCHMARK(PasswordSignIn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
