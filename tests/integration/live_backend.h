#pragma once
// The fixture of the integration tests: the real service on a free loopback
// port over a temporary data folder, the engine's settings pointing at it, and
// REST clients of it, one per device, each with its own data folder. The
// scene runs on the virtual clock; answers come from worker threads, so the
// waits run frames and let the main-thread queue fill between them.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/data_snapshot.h"
#include "platform/backend/exception.h"
#include "platform/backend/rest/rest_services.h"
#include "platform/backend/task.h"
#include "server/service.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_scene.h"
#include "tests/support/web_test_support.h"

namespace testing_support {

// One phone: its own client and data folder, and the account signed in on it
// (none: an empty user id).
struct Device {
    std::shared_ptr<backend::RestServices> services;
    std::string userId;
    std::string name;
    std::string email;
    std::shared_ptr<TempDir> folder;
};

class LiveBackend : public ::testing::Test {
  protected:
    static constexpr const char* kPassword = "secret1";

    LiveBackend();
    ~LiveBackend() override;

    // A client of the service over a fresh data folder, nobody signed in.
    Device NewDevice();
    // A new device with a new e-mail account signed up and signed in.
    Device SignedUpDevice(const std::string& name, const std::string& email);
    // Installs the device's client for the app and tells the app who is
    // signed in (or that nobody is), as the accounts wrapper does on a state report.
    void Use(const Device& device);

    // Runs frames until the condition holds; false once patience ran out.
    static bool RunUntil(const std::function<bool()>& condition);
    template <typename T>
    static bool Finish(const backend::Task<T>& task) {
        return RunUntil([&] { return task.IsCompleted(); });
    }
    // The service's code in a failed task's exception (the HTTP status
    // outside accounts); 0 when there is none.
    static int ErrorCode(const backend::Exception* failure);

    // The node at `path` ("users/<id>") as the installed client reads it; a
    // failed read does not exist.
    static backend::DataSnapshot ReadNode(const std::string& path);
    // The body served at `url` through the engine's web requests, or a note
    // of what went wrong instead.
    static std::vector<std::uint8_t> Fetched(const std::string& url);

    // A plain HTTP client of the service, which follows no redirect.
    httplib::Client Http() const;
    // Stops the service and starts another over its data folder on its port,
    // as a restarted server; it runs until the test ends.
    server::Service& StartAgain();

    TestScene scene;
    TempDataPath appData;
    TempDir serviceFolder;
    server::Service service;
    int servicePort = -1;  // kept across restarts

  private:
    std::unique_ptr<server::Service> _restarted;
};

}  // namespace testing_support
