/*
 * Fills the service on the local host over one connection, then times one thread per client
 * against it. The set-up leaves a list of download paths that the threads share without a lock,
 * since nothing changes it once they start. Each thread collects its own latencies and merges them
 * under a mutex when it is done, so no request waits on another thread's bookkeeping. The first
 * bad answer raises a shared flag that stops every client and reaches FiguresOf as an incomplete
 * run.
 */
#pragma once
// The service's read-heavy load, viewers outnumbering creators: clients at once,
// each on its own kept-alive connection, nine requests in ten a read (an album's
// record or its photo downloaded whole, of any client's album) and one in ten
// a write (a page record of the client's own album). The albums and photos are
// made before the clock starts.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/load_figures.h"

namespace bench {

inline constexpr std::size_t kPhotoBytes = 64 << 10;

// `requests` is per client: 100 clients with 50 each give up to 5,000 latencies. A failed set-up
// returns zero figures with complete false, before any thread exists.
inline LoadFigures ReadHeavyMix(int port, const std::string& idToken, int clients, int requests,
                                const std::string& albumPrefix) {
    // Goes on the writes of records; the upload sends the same token as a Bearer header, and the
    // timed reads send neither.
    const std::string auth = "?auth=" + idToken;
    const std::string photo(kPhotoBytes, 'p');
    std::vector<std::string> downloads;
    httplib::Client maker("127.0.0.1", port);
    maker.set_keep_alive(true);
    for (int c = 0; c < clients; ++c) {
        const std::string album = albumPrefix + std::to_string(c);
        nlohmann::json pages = nlohmann::json::array();
        for (int page = 0; page < 12; ++page)
            pages.push_back({{"image", "albums/" + album + "/0.jpg"}, {"caption", "Page"}});
        auto record = maker.Put("/albums/" + album + ".json" + auth,
                                nlohmann::json{{"title", album}, {"pages", pages}}.dump(),
                                "application/json");
        // %2F keeps the slashes inside the object's name, which is one query value here and one
        // path segment in the download path.
        auto uploaded = maker.Post("/v0/b/quillora/o?name=albums%2F" + album + "%2F0.jpg",
                                   {{"Authorization", "Bearer " + idToken}}, photo, "image/jpeg");
        if (!record || record->status != 200 || !uploaded || uploaded->status != 200) return {};
        auto metadata = nlohmann::json::parse(uploaded->body, nullptr, false);
        downloads.push_back("/v0/b/quillora/o/albums%2F" + album +
                            "%2F0.jpg?alt=media&token=" + metadata.value("downloadTokens", ""));
    }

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
            // A seed per client repeats the same requests on every run. The +1 matters:
            // minstd_rand turns a seed of 0 into 1, so clients 0 and 1 would otherwise draw the
            // same sequence.
            std::minstd_rand random(static_cast<unsigned>(c) + 1);
            std::vector<double> mine;
            for (int r = 0; r < requests && !failed; ++r) {
                // 0 is a write, 1 to 4 read a record and 5 to 9 download a photo: 10, 40 and 50
                // per cent.
                const auto kind = random() % 10;
                const auto other = static_cast<std::size_t>(random() % clients);
                auto sent = std::chrono::steady_clock::now();
                bool ok = false;
                if (kind == 0) {
                    // Only client c writes album c, so no two threads write the same caption; r %
                    // 12 goes round the twelve pages made in the set-up.
                    auto put = client.Put("/albums/" + albumPrefix + std::to_string(c) + "/pages/" +
                                              std::to_string(r % 12) + "/caption.json" + auth,
                                          "\"Page " + std::to_string(r) + "\"", "application/json");
                    ok = put && put->status == 200;
                } else if (kind < 5) {
                    auto get =
                        client.Get("/albums/" + albumPrefix + std::to_string(other) + ".json");
                    // Twelve pages take well over 100 bytes, so a 200 with a near-empty body such
                    // as null counts as a failure.
                    ok = get && get->status == 200 && get->body.size() > 100;
                } else {
                    auto get = client.Get(downloads[other]);
                    ok = get && get->status == 200 && get->body.size() == kPhotoBytes;
                }
                mine.push_back(std::chrono::duration<double, std::milli>(
                                   std::chrono::steady_clock::now() - sent)
                                   .count());
                if (!ok) failed = true;
            }
            std::lock_guard lock(mutex);
            latenciesMs.insert(latenciesMs.end(), mine.begin(), mine.end());
        });
    }
    // The threads hold references to this function's locals, so all must end before the latencies
    // are read or the function returns.
    for (auto& thread : threads) thread.join();
    return FiguresOf(std::move(latenciesMs), start, !failed);
}

}  // namespace bench
