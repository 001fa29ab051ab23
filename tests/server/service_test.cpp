#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "server/service.h"
#include "tests/server/running_service.h"
#include "tests/support/file_text.h"

namespace {

using testing_support::ReadFileText;

TEST(Service, KeysAreOwnerOnlyFilesKeptOutOfTheLog) {
    testing_support::TempDir dir;
    std::vector<std::string> lines;
    std::mutex linesMutex;
    server::ServiceOptions options;
    options.dataDir = dir.Path() / "data";
    options.log = [&](server::LogLevel, std::string_view line) {
        std::lock_guard lock(linesMutex);
        lines.emplace_back(line);
    };
    server::Service service(options);
    ASSERT_TRUE(service.Start());
    for (const char* name : {"api-key", "admin-key", "secret", "service.sqlite"}) {
        struct stat info {};
        ASSERT_EQ(::stat((options.dataDir / name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
    std::string secret = ReadFileText(options.dataDir / "secret");
    EXPECT_GE(secret.size(), 43u);
    EXPECT_EQ(service.ApiKey(), ReadFileText(options.dataDir / "api-key"));
    EXPECT_EQ(service.AdminKey(), ReadFileText(options.dataDir / "admin-key"));
    EXPECT_NE(service.ApiKey(), service.AdminKey());

    // A second service may not share the folder while the first runs.
    server::Service second(options);
    std::string error;
    EXPECT_FALSE(second.Start(&error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;

    std::vector<std::string> keys = {secret, service.ApiKey(), service.AdminKey()};
    service.Stop();
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        for (const auto& key : keys) EXPECT_EQ(line.find(key), std::string::npos) << line;
    }
    EXPECT_TRUE(second.Start(&error)) << error;
    EXPECT_EQ(second.AdminKey(), ReadFileText(options.dataDir / "admin-key"));
}

TEST(Service, ADatabaseAddressIsPostgresAndItsPasswordStaysOutOfTheError) {
    testing_support::TempDir dir;
    struct Case {
        std::string database;
        std::string error;
    };
    const Case cases[] = {
        {"sqlite:other.db", "the database must be a PostgreSQL address (postgres://...)"},
        // Port 1 on loopback: nothing listens there.
        {"postgres://ann:hunter2@127.0.0.1:1/quillora",
         "cannot connect to postgres://ann:***@127.0.0.1:1/quillora: "},
    };
    for (const auto& each : cases) {
        server::ServiceOptions options;
        options.dataDir = dir.Path() / "data";
        options.database = each.database;
        options.log = [](server::LogLevel, std::string_view) {};
        server::Service service(options);
        std::string error;
        EXPECT_FALSE(service.Start(&error));
        EXPECT_EQ(error.substr(0, each.error.size()), each.error) << error;
        EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
    }
}

}  // namespace
