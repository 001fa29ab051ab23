#pragma once
// The backend app: its name and options, and the check of what the SDK needs
// on this device (here: an HTTP stack and a configured backend address).
#include <memory>
#include <string>
#include <string_view>

#include "platform/backend/task.h"

namespace backend {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdateRequired,
    UnavailableOther,
};

struct AppOptions {
    std::string appId;
    std::string databaseUrl;
    std::string projectId;
};

class App {
  public:
    static constexpr std::string_view DefaultName = "[DEFAULT]";

    static std::shared_ptr<App> DefaultInstance();
    virtual ~App() = default;

    virtual std::string Name() const = 0;
    virtual AppOptions Options() const = 0;

    // Answers at once, without a request.
    virtual DependencyStatus CheckDependencies() = 0;
    // Tries to make the dependencies available; the task ends when it has tried
    // (failed when they are still unavailable).
    virtual Task<void> FixDependenciesAsync() = 0;
};

}  // namespace backend
