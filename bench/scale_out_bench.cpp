// The service scaled out: the same load (32 clients, each writing 200 nodes
// and reading them back) against real `quillora-backend serve` processes
// behind haproxy, one configuration after another in one run so that their
// ratios compare like with like on a shared machine.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "bench/write_load.h"
#include "tests/support/balanced_services.h"

namespace {

constexpr int kClients = 32;
constexpr int kNodes = 200;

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
    bench::LoadFigures direct;  // the first process without the balancer
};

std::optional<Measured> Measure(int processes, std::vector<std::string> serveArguments) {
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
    measured.direct =
        bench::WriteAndReadBack(services.ProcessPort(0), idToken, kClients, kNodes, "direct");
    if (!measured.balanced.complete || !measured.direct.complete) return std::nullopt;
    return measured;
}

void ScaleOut(benchmark::State& state) {
    for (auto _ : state) {
        auto sqlite = Measure(1, {});
        if (!sqlite) return state.SkipWithError("the SQLite service failed the load");
        state.counters["sqlite1_rps"] = sqlite->balanced.requestsPerSecond;
        state.counters["sqlite1_p99_ms"] = sqlite->balanced.p99Ms;
        state.counters["sqlite1_direct_rps"] = sqlite->direct.requestsPerSecond;
        state.counters["sqlite1_direct_p99_ms"] = sqlite->direct.p99Ms;
    }
}
BENCHMARK(ScaleOut)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
