#include "platform/backend/services.h"

#include <mutex>
#include <utility>

namespace backend {
namespace {

struct Slot {
    std::mutex mutex;
    std::shared_ptr<Services> services;
};

Slot& TheSlot() {
    static Slot slot;
    return slot;
}

}  // namespace

std::shared_ptr<Services> Services::Current() {
    auto& slot = TheSlot();
    std::lock_guard lock(slot.mutex);
    return slot.services;
}

void Services::SetCurrent(std::shared_ptr<Services> services) {
    std::shared_ptr<Services> previous;
    {
        auto& slot = TheSlot();
        std::lock_guard lock(slot.mutex);
        previous = std::exchange(slot.services, std::move(services));
    }
    // `previous` may shut a client down; that happens outside the lock.
}

}  // namespace backend
