/*
 * Gives access to the current services' database, hands out references into its tree and makes
 * unique child keys. References hold the database weakly, so it must be owned by a shared_ptr for
 * their requests to reach it.
 */
#include "platform/backend/database.h"

#include <array>
#include <chrono>

#include "platform/backend/database_reference.h"
#include "platform/backend/services.h"

namespace backend {

std::shared_ptr<Database> Database::DefaultInstance() {
    auto services = Services::Current();
    return services ? services->GetDatabase() : nullptr;
}

DatabaseReference Database::RootReference() {
    return {weak_from_this(), {}, {}};
}

DatabaseReference Database::GetReference(std::string_view path) {
    return RootReference().Child(path);
}

std::string Database::NewPushId() {
    std::array<std::uint8_t, 12> random{};
    {
        // The engine's state changes with each draw, so concurrent callers take turns.
        std::lock_guard lock(_randomMutex);
        for (auto& byte : random) byte = static_cast<std::uint8_t>(_random());
    }
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return _pushIds.Next(now.count(), random);
}

}  // namespace backend
