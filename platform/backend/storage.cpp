#include "platform/backend/storage.h"

#include "platform/backend/services.h"
#include "platform/backend/storage_reference.h"

namespace backend {

std::shared_ptr<Storage> Storage::DefaultInstance() {
    return Services::Current()->GetStorage();
}

StorageReference Storage::RootReference() {
    return {weak_from_this(), {}};
}

}  // namespace backend
