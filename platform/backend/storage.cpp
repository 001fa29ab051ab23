/*
 * Finds the storage of the current services, null when none are installed, and starts paths at an
 * empty root.
 */
#include "platform/backend/storage.h"

#include "platform/backend/services.h"
#include "platform/backend/storage_reference.h"

namespace backend {

std::shared_ptr<Storage> Storage::DefaultInstance() {
    auto services = Services::Current();
    return services ? services->GetStorage() : nullptr;
}

StorageReference Storage::RootReference() {
    return {weak_from_this(), {}};
}

}  // namespace backend
