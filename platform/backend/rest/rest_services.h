#pragma once
// The REST client: every role of the backend against the services named in
// the settings. The app installs it at start:
//
//     backend::Services::SetCurrent(
//         backend::RestServices::FromSettings(engine::Settings::Current()));
#include <filesystem>
#include <memory>

#include "platform/backend/rest/endpoints.h"
#include "platform/backend/services.h"

namespace backend {

class RestAuth;

class RestServices : public Services {
  public:
    // `dataFolder` keeps what lasts across runs (the signed-in session, the
    // analytics instance id); empty: nothing is kept.
    RestServices(Endpoints endpoints, std::filesystem::path dataFolder);
    // In the app's persistent data folder.
    static std::shared_ptr<RestServices> FromSettings(const engine::Settings& settings);

    std::shared_ptr<App> GetApp() override { return _app; }
    std::shared_ptr<Auth> GetAuth() override;
    std::shared_ptr<Database> GetDatabase() override { return _database; }
    std::shared_ptr<Storage> GetStorage() override { return _storage; }
    std::shared_ptr<DynamicLinks> GetDynamicLinks() override { return _links; }
    std::shared_ptr<Messaging> GetMessaging() override { return _messaging; }
    std::shared_ptr<Analytics> GetAnalytics() override { return _analytics; }

  private:
    std::shared_ptr<App> _app;
    std::shared_ptr<RestAuth> _auth;
    std::shared_ptr<Database> _database;
    std::shared_ptr<Storage> _storage;
    std::shared_ptr<DynamicLinks> _links;
    std::shared_ptr<Messaging> _messaging;
    std::shared_ptr<Analytics> _analytics;
};

}  // namespace backend
