/*
 * Two process-wide byte counters that threads add to without a lock; relaxed order suffices
 * because no other data is published through them.
 */
#include "platform/engine/web_traffic.h"

#include <atomic>

namespace engine {
namespace {

std::atomic<std::uint64_t> up{0};
std::atomic<std::uint64_t> down{0};

}  // namespace

void WebTraffic::Add(std::uint64_t bytesUp, std::uint64_t bytesDown) {
    up.fetch_add(bytesUp, std::memory_order_relaxed);
    down.fetch_add(bytesDown, std::memory_order_relaxed);
}

WebTrafficTotals WebTraffic::Totals() {
    return {up.load(std::memory_order_relaxed), down.load(std::memory_order_relaxed)};
}

}  // namespace engine
