#include "platform/backend/app.h"

#include "platform/backend/services.h"

namespace backend {

std::shared_ptr<App> App::DefaultInstance() {
    return Services::Current()->GetApp();
}

}  // namespace backend
