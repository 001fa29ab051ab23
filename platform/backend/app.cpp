/*
 * Fetches the app from the current services, or null while there are none.
 */
#include "platform/backend/app.h"

#include "platform/backend/services.h"

namespace backend {

std::shared_ptr<App> App::DefaultInstance() {
    auto services = Services::Current();
    return services ? services->GetApp() : nullptr;
}

}  // namespace backend
