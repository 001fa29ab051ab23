/*
 * Starts one thread per client, and each sends its PUTs one after another, then a single GET whose
 * body is checked node by node. The threads share a failure flag and a list of latencies; the flag
 * ends the writing early, and the list is filled under a mutex as each client finishes. Once all
 * are joined, the samples, the start time and the outcome become the returned figures.
 */
#pragma once
// The service's write-heavy load: clients at once, each on its own kept-alive
// connection writing `nodes` nodes of its own album and reading the album
// back, which must hold every node as written. Used in one process with the
// service and against processes behind a balancer.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bench/load_figures.h"

namespace bench {

// Client 5 with the prefix "direct" writes to /albums/direct5, so callers that use one service
// more than once need a different prefix each time.
inline LoadFigures WriteAndReadBack(int port, const std::string& idToken, int clients, int nodes,
                                    const std::string& albumPrefix) {
    std::mutex mutex;
    std::vector<double> latenciesMs;
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(60, 0);
            const std::string auth = "?auth=" + idToken;
            const std::string album = "/albums/" + albumPrefix + std::to_string(c);
            std::vector<double> mine;
            // Records the time of a request whether or not it succeeded, in a list only this
            // thread touches.
            auto timed = [&mine](auto request) {
                auto sent = std::chrono::steady_clock::now();
                auto reply = request();
                mine.push_back(std::chrono::duration<double, std::milli>(
                                   std::chrono::steady_clock::now() - sent)
                                   .count());
                return reply;
            };
            // One client's failure stops the others before their next PUT, as the run is already
            // incomplete.
            for (int node = 0; node < nodes && !failed; ++node) {
                auto put = timed([&] {
                    return client.Put(album + "/n" + std::to_string(node) + ".json" + auth,
                                      std::to_string(node), "application/json");
                });
                if (!put || put->status != 200) failed = true;
            }
            auto get = timed([&] { return client.Get(album + ".json" + auth); });
            if (!get || get->status != 200) {
                failed = true;
            } else {
                // Parsing without exceptions turns a malformed body into a non-object, which the
                // loop below counts as a failure instead of ending the process.
                auto tree = nlohmann::json::parse(get->body, nullptr, false);
                for (int node = 0; node < nodes; ++node) {
                    auto found =
                        tree.is_object() ? tree.find("n" + std::to_string(node)) : tree.end();
                    // Node n7 must hold the number 7; a missing node and a wrong value both fail
                    // the run.
                    if (!tree.is_object() || found == tree.end() || *found != node) failed = true;
                }
            }
            std::lock_guard lock(mutex);
            latenciesMs.insert(latenciesMs.end(), mine.begin(), mine.end());
        });
    }
    for (auto& thread : threads) thread.join();
    return FiguresOf(std::move(latenciesMs), start, !failed);
}

}  // namespace bench
