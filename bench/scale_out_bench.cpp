// The service scaled out: the same loads (32 clients, each writing 200 nodes
// and reading them back; then 32 clients reading nine times in ten) against
// real `quillora-backend serve` processes behind haproxy, one configuration
// after another in one run so that their ratios compare like with like on a
// shared machine.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "bench/read_heavy_load.h"
#include "bench/write_load.h"
#include "tests/support/balanced_services.h"
#include "tests/support/postgres_cluster.h"

namespace {

constexpr int kClients = 32;
constexpr int kNodes = 200;
constexpr int kMixRequests = 300;

class BenchFolder {
  public:
    BenchFolder() {
        std::random_device random;
        _path = std::filesystem::temp_directory_path() /
                ("quillora-scale-out-bench-" + std::to_string(::getpid()) + "-" +
                 std::to_string(random()));
        std::filesystem::create_directories(_path);
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    const std::filesystem::path& Path() const { return _path; }

  private:
    std::filesystem::path _path;
};

struct Measured {
    bench::LoadFigures balanced;
    std::optional<bench::LoadFigures> direct;  // the first process without the balancer
    bench::LoadFigures readHeavy;
};

std::optional<Measured> Measure(int processes, std::vector<std::string> serveArguments,
                                bool alsoDirect) {
    BenchFolder folder;
    testing_support::BalancedServices services({.executable = QUILLORA_BACKEND_EXE,
                                                .folder = folder.Path(),
                                                .processes = processes,
                                                .serveArguments = std::move(serveArguments)});
    std::string error;
    if (!services.Start(&error)) return std::nullopt;
    httplib::Client client("127.0.0.1", services.Port());
    auto signUp =
        client.Post("/identitytoolkit.googleapis.com/v1/accounts:signUp?key=" + services.ApiKey(),
                    R"({"email":"bench@example.test","password":"secret1"})", "application/json");
    if (!signUp || signUp->status != 200) return std::nullopt;
    std::string idToken = nlohmann::json::parse(signUp->body).value("idToken", "");
    Measured measured;
    measured.balanced =
        bench::WriteAndReadBack(services.Port(), idToken, kClients, kNodes, "balanced");
    if (!measured.balanced.complete) return std::nullopt;
    if (alsoDirect) {
        measured.direct =
            bench::WriteAndReadBack(services.ProcessPort(0), idToken, kClients, kNodes, "direct");
        if (!measured.direct->complete) return std::nullopt;
    }
    measured.readHeavy =
        bench::ReadHeavyMix(services.Port(), idToken, kClients, kMixRequests, "viewed");
    if (!measured.readHeavy.complete) return std::nullopt;
    return measured;
}

// SQLite in one process, then PostgreSQL (every commit flushed, as SQLite's
// are) with one, two and four processes; each on fresh data. The first
// process alone again without haproxy shows what the balancer costs. The
// read-heavy mix follows the write load on the same processes.
void ScaleOut(benchmark::State& state) {
    for (auto _ : state) {
        auto sqlite = Measure(1, {}, true);
        if (!sqlite) return state.SkipWithError("the SQLite service failed the load");
        state.counters["sqlite1_rps"] = sqlite->balanced.requestsPerSecond;
        state.counters["sqlite1_p99_ms"] = sqlite->balanced.p99Ms;
        state.counters["sqlite1_direct_rps"] = sqlite->direct->requestsPerSecond;
        state.counters["sqlite1_mix_rps"] = sqlite->readHeavy.requestsPerSecond;
        state.counters["sqlite1_mix_p99_ms"] = sqlite->readHeavy.p99Ms;
        for (int processes : {1, 2, 4}) {
            testing_support::PostgresCluster cluster(
                testing_support::ClusterDurability::AsInProduction);
            if (!cluster.Started()) return state.SkipWithError("PostgreSQL did not start");
            auto postgres = Measure(processes, {"--database", cluster.Url()}, false);
            if (!postgres) return state.SkipWithError("the PostgreSQL service failed the load");
            const std::string name = "pg" + std::to_string(processes);
            state.counters[name + "_rps"] = postgres->balanced.requestsPerSecond;
            state.counters[name + "_p99_ms"] = postgres->balanced.p99Ms;
            state.counters[name + "_vs_sqlite1"] =
                postgres->balanced.requestsPerSecond / sqlite->balanced.requestsPerSecond;
            state.counters[name + "_mix_rps"] = postgres->readHeavy.requestsPerSecond;
            state.counters[name + "_mix_p99_ms"] = postgres->readHeavy.p99Ms;
        }
    }
}
BENCHMARK(ScaleOut)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
