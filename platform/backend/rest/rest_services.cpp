/*
 * Builds the REST client's services around one shared set of endpoints and hands them out. The
 * database and the storage share the one RestAuth, so their requests follow whoever is signed in
 * there.
 */
#include "platform/backend/rest/rest_services.h"

#include <utility>

#include "platform/backend/rest/rest_analytics.h"
#include "platform/backend/rest/rest_app.h"
#include "platform/backend/rest/rest_auth.h"
#include "platform/backend/rest/rest_database.h"
#include "platform/backend/rest/rest_links.h"
#include "platform/backend/rest/rest_messaging.h"
#include "platform/backend/rest/rest_storage.h"
#include "platform/engine/application.h"

namespace backend {

RestServices::RestServices(Endpoints endpoints, std::filesystem::path dataFolder) {
    auto shared = std::make_shared<const Endpoints>(std::move(endpoints));
    auto kept = [&](const char* name) {
        // An empty folder must stay an empty path, which means "keep nothing"; joining it with the
        // name would give a file in the working directory.
        return dataFolder.empty() ? dataFolder : dataFolder / name;
    };
    _app = std::make_shared<RestApp>(shared);
    _auth = std::make_shared<RestAuth>(shared, kept("backend-session.json"));
    // Restored before the database and the storage are built, so their first request already finds
    // the session.
    _auth->RestoreSession();
    _database = std::make_shared<RestDatabase>(shared, _auth);
    _storage = std::make_shared<RestStorage>(shared, _auth);
    _links = std::make_shared<RestLinks>(shared);
    _messaging = std::make_shared<RestMessaging>(shared, kept("backend-push-token"));
    _analytics = std::make_shared<RestAnalytics>(shared, kept("backend-app-instance-id"));
}

std::shared_ptr<RestServices> RestServices::FromSettings(const engine::Settings& settings) {
    return std::make_shared<RestServices>(Endpoints::FromSettings(settings),
                                          engine::Application::PersistentDataPath());
}

std::shared_ptr<Auth> RestServices::GetAuth() {
    // The header only declares RestAuth, so the conversion to Auth has to happen here, where the
    // class is complete.
    return _auth;
}

}  // namespace backend
