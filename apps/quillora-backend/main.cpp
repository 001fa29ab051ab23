// quillora-backend: runs the service, and the two admin tools that talk to a
// running one (push messages, analytics events).
//
//   quillora-backend serve [--data DIR] [--port N] [--host H] [--project P] [--bucket B]
//                          [--social-app-id A] [--max-upload-bytes N] [--link-domain URL]
//                          [--database postgres://...]
//   quillora-backend push [--data DIR] [--port N | --url URL] [--project P] --token T [key=value
//   ...] quillora-backend events [--data DIR] [--port N | --url URL] [--limit N]
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "server/postgres_connection.h"
#include "server/service.h"

namespace {

// Shared by serve and the client commands, so they find each other when neither is given --port.
constexpr int kDefaultPort = 8787;
// Where `serve` keeps its data when no --data is given: in the working folder.
constexpr const char* kDefaultDataDir = "quillora-backend-data";

// Options are keyed by their name without the leading dashes; of a repeated option the last value
// stays.
struct Arguments {
    std::map<std::string, std::string> options;
    std::vector<std::string> rest;  // key=value pairs of a push
};

// Starts at 2, because argv[1] is the command. A word with leading dashes takes the next word as
// its value whatever that looks like, so "--port --host" sets port to "--host". Names are not
// checked against the command.
bool Parse(int argc, char** argv, Arguments& arguments) {
    for (int i = 2; i < argc; ++i) {
        std::string word = argv[i];
        if (word.rfind("--", 0) == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quillora-backend: %s needs a value\n", word.c_str());
                return false;
            }
            arguments.options[word.substr(2)] = argv[++i];
        } else {
            arguments.rest.push_back(word);
        }
    }
    return true;
}

// The fallback applies only to an option that was not given; one given as empty text stays empty.
std::string Option(const Arguments& arguments, const std::string& name,
                   const std::string& fallback = "") {
    auto found = arguments.options.find(name);
    return found == arguments.options.end() ? fallback : found->second;
}

// Accepts a whole number from 0 up and nothing after it: "80x" stops after two characters and is
// refused. stoll throws on text without a number and on overflow, and both end as false. The value
// may already have changed when the result is false, so callers must not go on with it.
bool ReadNumber(const std::string& text, long long& value) {
    try {
        std::size_t used = 0;
        value = std::stoll(text, &used);
        return used == text.size() && value >= 0;
    } catch (...) {
        return false;
    }
}

// Exit status 2 tells a wrong call from a failure at run time, which gives 1.
int Usage() {
    std::fprintf(
        stderr,
        "usage: quillora-backend serve [--data DIR] [--port N] [--host H] [--project P]\n"
        "                              [--bucket B] [--social-app-id A]\n"
        "                              [--max-upload-bytes N] [--link-domain URL]\n"
        "                              [--database postgres://USER@HOST:PORT/DB]\n"
        "       quillora-backend push [--data DIR] [--port N | --url URL] [--project P]\n"
        "                             --token T [key=value ...]\n"
        "       quillora-backend events [--data DIR] [--port N | --url URL] [--limit N]\n");
    return 2;
}

int Serve(const Arguments& arguments) {
    server::ServiceOptions options;
    options.dataDir = Option(arguments, "data", kDefaultDataDir);
    // The defaults of ServiceOptions serve as fallbacks, so an option left out keeps the service's
    // own value.
    options.host = Option(arguments, "host", options.host);
    options.projectId = Option(arguments, "project", options.projectId);
    options.bucket = Option(arguments, "bucket", options.bucket);
    options.socialAppId = Option(arguments, "social-app-id", options.socialAppId);
    options.linkDomain = Option(arguments, "link-domain");
    options.database = Option(arguments, "database");
    // A difference between the address and its redacted form is what triggers the warning. The
    // service starts all the same.
    if (server::RedactedDatabaseUrl(options.database) != options.database) {
        std::fprintf(stderr,
                     "quillora-backend: warning: the --database address holds a password, which "
                     "other users of this machine can read in the process list; keep it in a "
                     "password file instead (PGPASSFILE or ~/.pgpass)\n");
    }
    long long port = kDefaultPort;
    long long maxUpload = static_cast<long long>(options.maxUploadBytes);
    // Port 0 passes on purpose: the system then picks a free port, which is printed once the
    // service has started.
    if (options.dataDir.empty() ||
        !ReadNumber(Option(arguments, "port", std::to_string(port)), port) || port > 65535 ||
        !ReadNumber(Option(arguments, "max-upload-bytes", std::to_string(maxUpload)), maxUpload)) {
        return Usage();
    }
    options.port = static_cast<int>(port);
    options.maxUploadBytes = static_cast<std::uint64_t>(maxUpload);

    // Blocked before any thread starts, so that only the wait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit the signal mask of the thread that creates them, so this has to come
    // before Start. Otherwise a stop signal could reach a service thread and end the process
    // without the orderly stop below.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the other side has closed then returns an error instead of ending
    // the process.
    signal(SIGPIPE, SIG_IGN);

    server::Service service(options);
    std::string error;
    if (!service.Start(&error)) {
        std::fprintf(stderr, "quillora-backend: %s\n", error.c_str());
        return 1;
    }
    // The chosen port on its own line, for scripts that asked for port 0.
    std::printf("%d\n", service.Port());
    // Output to a pipe is buffered in blocks, so without the flush a script would wait for the
    // port until the service ends.
    std::fflush(stdout);
    int received = 0;
    // The main thread sleeps here for as long as the service runs; SIGINT and SIGTERM are treated
    // alike.
    sigwait(&stopSignals, &received);
    // A stop waits for the requests in progress; past a second the process ends
    // anyway: what they would have written was not acknowledged, and the
    // database's journal keeps what was.
    std::promise<void> stopped;
    auto done = stopped.get_future();
    // Stop runs on its own thread, so that this one can give up waiting. The thread uses locals of
    // this function by reference, so the function must not return before the thread is joined.
    std::thread stopping([&] {
        service.Stop();
        stopped.set_value();
    });
    if (done.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
        std::fprintf(stderr, "quillora-backend: requests still running; stopping without them\n");
        // Ends the process without running destructors. A normal return would destroy a thread
        // that is still joinable, which calls std::terminate, and would take the service away from
        // under Stop.
        std::_Exit(0);
    }
    stopping.join();
    return 0;
}

// A client of the running service and the admin key of its data folder.
bool Connect(const Arguments& arguments, std::unique_ptr<httplib::Client>& client,
             std::string& adminKey) {
    std::string data = Option(arguments, "data", kDefaultDataDir);
    std::ifstream file(std::filesystem::path(data) / "admin-key");
    // Only the first line counts, without its line break. A file that cannot be opened makes
    // getline fail too, so a missing and an empty key give the same message.
    if (!std::getline(file, adminKey) || adminKey.empty()) {
        std::fprintf(stderr, "quillora-backend: no admin key in %s\n", data.c_str());
        return false;
    }
    // An address given with --url wins, and --port is then ignored; without either it is the
    // default port on this machine.
    std::string url =
        Option(arguments, "url",
               "http://127.0.0.1:" + Option(arguments, "port", std::to_string(kDefaultPort)));
    client = std::make_unique<httplib::Client>(url);
    client->set_bearer_token_auth(adminKey);
    // Tells only whether the client could be set up for this address. No request has been sent
    // yet, so a service that is not running shows up later, in Report.
    return client->is_valid();
}

// Returns 0 for an answer with a status below 300, and 1 otherwise, so callers can pass a failure
// on as the exit status. Redirects count as failures.
int Report(const httplib::Result& result) {
    if (!result) {
        std::fprintf(stderr, "quillora-backend: the service did not answer (%s)\n",
                     httplib::to_string(result.error()).c_str());
        return 1;
    }
    if (result->status >= 300) {
        std::fprintf(stderr, "quillora-backend: %d %s\n", result->status, result->body.c_str());
        return 1;
    }
    return 0;
}

int Push(const Arguments& arguments) {
    std::unique_ptr<httplib::Client> client;
    std::string adminKey;
    std::string token = Option(arguments, "token");
    if (token.empty() || !Connect(arguments, client, adminKey)) return Usage();
    nlohmann::json data = nlohmann::json::object();
    for (const auto& pair : arguments.rest) {
        // Splits at the first equals sign, so the value may contain more of them: a=b=c gives the
        // key "a" and the value "b=c". An empty key is refused, an empty value is allowed. Values
        // are sent as text, even when they look like numbers.
        auto equals = pair.find('=');
        if (equals == std::string::npos || equals == 0) return Usage();
        data[pair.substr(0, equals)] = pair.substr(equals + 1);
    }
    nlohmann::json body = {{"message", {{"token", token}, {"data", data}}}};
    auto result = client->Post("/fcm.googleapis.com/v1/projects/" +
                                   Option(arguments, "project", "quillora") + "/messages:send",
                               body.dump(), "application/json");
    if (int failed = Report(result)) return failed;
    auto reply = nlohmann::json::parse(result->body, nullptr, false);
    std::printf("%s\n", reply.value("name", std::string()).c_str());
    return 0;
}

int Events(const Arguments& arguments) {
    std::unique_ptr<httplib::Client> client;
    std::string adminKey;
    long long limit = 100;
    // The limit is checked first, so a wrong one is refused before the key file is read.
    if (!ReadNumber(Option(arguments, "limit", "100"), limit) || limit < 1 ||
        !Connect(arguments, client, adminKey)) {
        return Usage();
    }
    auto result = client->Get("/v1/analytics/events?limit=" + std::to_string(limit));
    if (int failed = Report(result)) return failed;
    // With exceptions off, a body that is not JSON gives a discarded value, which the is_object
    // test below turns away. That test must come first, because indexing by name throws on other
    // types; a missing "events" reads as null and fails the array test.
    auto reply = nlohmann::json::parse(result->body, nullptr, false);
    if (!reply.is_object() || !reply["events"].is_array()) return 1;
    for (const auto& event : reply["events"]) {
        // One line per event: time, app instance, name and the parameters as compact JSON. Missing
        // fields print as empty text or {}.
        std::printf("%s %s %s %s\n", event.value("time", "").c_str(),
                    event.value("app_instance_id", "").c_str(), event.value("name", "").c_str(),
                    event.value("params", nlohmann::json::object()).dump().c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    Arguments arguments;
    // Options are parsed before the command is looked at, so an option without its value is
    // reported even for an unknown command.
    if (!Parse(argc, argv, arguments)) return Usage();
    if (command == "serve") return Serve(arguments);
    if (command == "push") return Push(arguments);
    if (command == "events") return Events(arguments);
    return Usage();
}
