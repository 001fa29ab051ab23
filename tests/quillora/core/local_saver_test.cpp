/*
 * Checks how LocalSaver keeps its values in the engine's preferences, both through its own getters
 * and by reading the file on disk. Each test has a temporary data folder, so it begins without
 * saved values. Unloading the preferences between a write and a read stands for a restart of the
 * program.
 */
#include "quillora/core/local_saver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/preferences.h"
#include "tests/support/temp_data_path.h"

namespace quillora {
namespace {

using SaverVar = LocalSaver::SaverVar;

// Parses the file afresh at each call, past any values held in memory. Without a file the result
// is a null JSON value.
nlohmann::json SavedFile() {
    std::ifstream in(engine::Preferences::FilePath());
    return in ? nlohmann::json::parse(in) : nlohmann::json();
}

class LocalSaverTest : public ::testing::Test {
  protected:
    testing_support::TempDataPath data;
};

TEST_F(LocalSaverTest, AFreshInstallationStartsWithBothFlagsAndNoPendingLink) {
    EXPECT_TRUE(LocalSaver::GetBool(SaverVar::FirstStart));
    EXPECT_TRUE(LocalSaver::GetBool(SaverVar::Tutorial));
    EXPECT_EQ(LocalSaver::GetString(SaverVar::Deeplink), "");
    // Reading a default must not store it, so there is still no file.
    EXPECT_FALSE(std::filesystem::exists(engine::Preferences::FilePath()));
}

TEST_F(LocalSaverTest, EveryWriteIsOnDiskUnderTheMembersNameBeforeTheCallReturns) {
    EXPECT_FALSE(LocalSaver::SetBool(SaverVar::FirstStart, false));
    // Flags are stored as the integers 0 and 1, not as JSON booleans.
    EXPECT_EQ(SavedFile(), (nlohmann::json{{"FirstStart", 0}}));
    EXPECT_FALSE(LocalSaver::SetBool(SaverVar::Tutorial, true));  // false also when storing true
    LocalSaver::SetString(SaverVar::Deeplink, "-NaB3xYz");
    EXPECT_EQ(SavedFile(),
              (nlohmann::json{{"FirstStart", 0}, {"Tutorial", 1}, {"Deeplink", "-NaB3xYz"}}));

    engine::Preferences::Unload();  // a restart
    // The values in memory are gone, so these reads can only be answered from the file.
    EXPECT_FALSE(LocalSaver::GetBool(SaverVar::FirstStart));
    EXPECT_TRUE(LocalSaver::GetBool(SaverVar::Tutorial));
    EXPECT_EQ(LocalSaver::GetString(SaverVar::Deeplink), "-NaB3xYz");

    LocalSaver::SetString(SaverVar::Deeplink, "");
    engine::Preferences::Unload();
    EXPECT_EQ(LocalSaver::GetString(SaverVar::Deeplink), "");
    EXPECT_EQ(SavedFile()["Deeplink"], "");
}

TEST_F(LocalSaverTest, OnlyTheStoredOneReadsAsTrueAndOnlyForTheTwoFlags) {
    // 2 is a stored integer other than 1 and reads as false. The text under Tutorial does not
    // count as a stored flag, so that one falls back to its default, true.
    engine::Preferences::SetInt("FirstStart", 2);
    engine::Preferences::SetString("Tutorial", "1");  // a text is not the flag's integer
    EXPECT_FALSE(LocalSaver::GetBool(SaverVar::FirstStart));
    EXPECT_TRUE(LocalSaver::GetBool(SaverVar::Tutorial));

    // The write goes through and stores 1, but GetBool answers false for this member whatever is
    // stored under it, be it the integer or a text.
    LocalSaver::SetBool(SaverVar::Deeplink, true);
    EXPECT_EQ(engine::Preferences::GetInt("Deeplink"), 1);
    EXPECT_FALSE(LocalSaver::GetBool(SaverVar::Deeplink));
    LocalSaver::SetString(SaverVar::Deeplink, "1");
    EXPECT_FALSE(LocalSaver::GetBool(SaverVar::Deeplink));
}

}  // namespace
}  // namespace quillora
