/*
 * Makes a separately named folder for each instance and deletes it with its contents on
 * destruction.
 */
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace testing_support {

TempDir::TempDir() {
    const char* root = std::getenv("QUILLORA_TEST_TMP");
    auto base = root ? std::filesystem::path(root) : std::filesystem::temp_directory_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    std::random_device rd;
    _path = base / (name + "-" + std::to_string(rd()));
    // Also makes missing parents, which a parameterised test's name needs because it contains
    // slashes.
    std::filesystem::create_directories(_path);
}

TempDir::~TempDir() {
    // With an error code, a failed removal doesn't throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

}  // namespace testing_support
