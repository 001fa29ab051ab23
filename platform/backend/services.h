#pragma once
// The backend as one set of roles. The app reaches every role through the
// instance in force, so the same code runs against the REST client (which
// the app installs at start, see rest/rest_services.h) and against the
// scripted backend that tests install.
#include <memory>

namespace backend {

class App;
class Auth;
class Database;
class Storage;
class DynamicLinks;
class Messaging;
class Analytics;

class Services {
  public:
    virtual ~Services() = default;

    virtual std::shared_ptr<App> GetApp() = 0;
    virtual std::shared_ptr<Auth> GetAuth() = 0;
    virtual std::shared_ptr<Database> GetDatabase() = 0;
    virtual std::shared_ptr<Storage> GetStorage() = 0;
    virtual std::shared_ptr<DynamicLinks> GetDynamicLinks() = 0;
    virtual std::shared_ptr<Messaging> GetMessaging() = 0;
    virtual std::shared_ptr<Analytics> GetAnalytics() = 0;

    // The instance in force; null until one is installed (each role's
    // DefaultInstance is then null too).
    static std::shared_ptr<Services> Current();
    // Main thread. Null drops the instance.
    static void SetCurrent(std::shared_ptr<Services> services);
};

}  // namespace backend
