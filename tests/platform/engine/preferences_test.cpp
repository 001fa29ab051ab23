/*
 * Checks how Preferences keeps integers and texts in memory, saves them as JSON in the persistent
 * data folder and reads them back. Unload is the hinge of these tests: it drops the values in
 * memory, so the next read has to come from the file. One test starts this same program again as a
 * second process to show that saved values cross over; the initialiser of kRanAsChild does that
 * process's work. The others damage or block the file and compare the captured log.
 */
#include "platform/engine/preferences.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_data_path.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace engine {
namespace {

using testing_support::ReadFileText;
using testing_support::WriteFileText;

// Both marks the second process and carries the data folder to it.
constexpr const char* kChildVariable = "QUILLORA_PREFERENCES_CHILD";

// Started again by the test below as a second process with a data folder in
// the environment: it reads what the first process saved, answers by saving
// in turn, and exits before any test runs.
const bool kRanAsChild = [] {
    // Runs while the globals are initialised, before main. _Exit ends the process there without
    // destructors or exit handlers, and its status tells the parent whether the save worked. In
    // the normal run the variable is unset and the flag becomes false.
    const char* folder = std::getenv(kChildVariable);
    if (folder == nullptr) return false;
    Application::SetPersistentDataPath(folder);
    Preferences::SetInt("count", Preferences::GetInt("count", 0) + 1);
    Preferences::SetString("name", Preferences::GetString("name", "") + " again");
    std::_Exit(Preferences::Save() ? 0 : 1);
}();

// Returns the exit status of the second process, or -1 if it could not be started or waited for,
// or did not exit normally.
int RunSecondProcess(const std::filesystem::path& folder) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.push_back(std::string(kChildVariable) + "=" + folder.string());
    std::vector<char*> envp;
    // The pointers are taken only once env is complete, since a growing vector may move its
    // strings. Both vectors must live until posix_spawn returns.
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // On Linux this link leads to the program now running, so no path to the test binary is
    // needed.
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class PreferencesTest : public ::testing::Test {
  protected:
    testing_support::TempDataPath data;
    LogCapture log;
};

TEST_F(PreferencesTest, OnlySavedValuesReachAnotherProcessAndItsAnswerComesBack) {
    ASSERT_FALSE(kRanAsChild);
    Preferences::SetInt("count", 1);
    Preferences::SetString("name", "first");
    ASSERT_TRUE(Preferences::Save());
    Preferences::SetString("name", "not saved");

    // The second process finds count 1 and name "first" in the file, and saves 2 and "first
    // again".
    ASSERT_EQ(RunSecondProcess(data.Path()), 0);

    EXPECT_EQ(Preferences::GetString("name"), "not saved");  // memory wins until reloaded
    // Throws away the unsaved name too, so the reads below show the file as the second process
    // left it.
    Preferences::Unload();
    EXPECT_EQ(Preferences::GetInt("count"), 2);
    EXPECT_EQ(Preferences::GetString("name"), "first again");
}

TEST_F(PreferencesTest, KeysHoldOneKindOfValueAndDeletionsAreSaved) {
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_EQ(Preferences::GetInt("a", 7), 7);
    EXPECT_EQ(Preferences::GetString("a", "none"), "none");

    Preferences::SetString("a", "text");
    EXPECT_TRUE(Preferences::HasKey("a"));
    EXPECT_EQ(Preferences::GetInt("a", 7), 7);  // the other kind reads as missing
    // Setting the other kind under the same key replaces the text, as the next two reads show.
    Preferences::SetInt("a", -3);
    EXPECT_EQ(Preferences::GetInt("a", 7), -3);
    EXPECT_EQ(Preferences::GetString("a", "none"), "none");

    Preferences::SetInt("b", 1);
    // An empty text is still a stored value: the key must exist after the reload.
    Preferences::SetString("c", "");
    Preferences::DeleteKey("b");
    ASSERT_TRUE(Preferences::Save());
    Preferences::Unload();
    EXPECT_EQ(Preferences::GetInt("a"), -3);
    EXPECT_FALSE(Preferences::HasKey("b"));
    EXPECT_TRUE(Preferences::HasKey("c"));

    Preferences::DeleteAll();
    ASSERT_TRUE(Preferences::Save());
    Preferences::Unload();
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_FALSE(Preferences::HasKey("c"));
}

TEST_F(PreferencesTest, SaveWritesJsonAtomicallyIntoAMissingFolderAndLeavesNoTemporaryFile) {
    const auto folder = data.Path() / "not" / "yet";
    Application::SetPersistentDataPath(folder);
    // Empties the memory after the change of folder, so the file compared below holds just the two
    // values set here.
    Preferences::Unload();
    Preferences::SetInt("FirstStart", 0);
    // Holds a two-byte UTF-8 character and quotes that JSON must escape. The check parses the
    // file, so it does not depend on how they are escaped.
    Preferences::SetString("Deeplink", "caf\xc3\xa9 \"x\"");
    ASSERT_TRUE(Preferences::Save());

    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"preferences.json"});
    EXPECT_EQ(nlohmann::json::parse(ReadFileText(folder / "preferences.json")),
              (nlohmann::json{{"FirstStart", 0}, {"Deeplink", "caf\xc3\xa9 \"x\""}}));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(PreferencesTest, CorruptFilesReadAsEmptyAndAreReplacedByTheNextSave) {
    const auto file = Preferences::FilePath();
    // Valid JSON counts as corrupt too when its top level is not an object, as with the list and
    // the bare text.
    for (const std::string corrupt : {"{\"a\": 1", "[1, 2]", "", "\"text\"", "\xff\xfe\x00"}) {
        SCOPED_TRACE(corrupt);
        WriteFileText(file, corrupt);
        Preferences::Unload();
        // The file is read at the first access after Unload, so the log is cleared before HasKey
        // and must then hold exactly one line.
        log.Clear();

        EXPECT_FALSE(Preferences::HasKey("a"));
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"Preferences file " + file.string() +
                                                        " is corrupt; starting empty"});
        Preferences::SetInt("b", 2);
        ASSERT_TRUE(Preferences::Save());
        EXPECT_EQ(nlohmann::json::parse(ReadFileText(file)), (nlohmann::json{{"b", 2}}));
    }
}

TEST_F(PreferencesTest, ValuesOfOtherKindsInTheFileAreDroppedOneByOne) {
    // The limits are those of a 32-bit int: "min" is the lowest value and stays, while "big" and
    // "small" each miss the range by one. "huge" is 2^64 - 1, which needs an unsigned 64-bit type
    // and would turn into -1 if narrowed.
    WriteFileText(
        Preferences::FilePath(),
        R"({"int": 5, "text": "x", "min": -2147483648, "real": 1.5, "list": [1],)"
        R"( "flag": true, "big": 2147483648, "small": -2147483649, "huge": 18446744073709551615})");

    EXPECT_EQ(Preferences::GetInt("int"), 5);
    EXPECT_EQ(Preferences::GetString("text"), "x");
    EXPECT_EQ(Preferences::GetInt("min"), -2147483648);
    for (const char* dropped : {"real", "list", "flag", "big", "small", "huge"}) {
        EXPECT_FALSE(Preferences::HasKey(dropped)) << dropped;
    }
    EXPECT_EQ(log.Lines().size(), 6u);
    EXPECT_TRUE(log.Contains("Preferences file " + Preferences::FilePath().string() +
                             ": ignored \"real\", not an integer or a text"));
}

TEST_F(PreferencesTest, AFailedSaveKeepsTheChangesForTheNextSave) {
    // A plain file stands where the folder should be, so the folder cannot be created and the save
    // has to fail.
    const auto blocked = data.Path() / "blocked";
    WriteFileText(blocked, "a file where the data folder should be");
    Application::SetPersistentDataPath(blocked);
    Preferences::Unload();
    Preferences::SetInt("a", 1);

    EXPECT_FALSE(Preferences::Save());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
    // rfind with position 0 tests for a prefix; the reason after it comes from the system and is
    // left open.
    EXPECT_EQ(log.Lines()[0].rfind("Preferences could not be saved to " +
                                       (blocked / "preferences.json").string() + ": ",
                                   0),
              0u);
    EXPECT_EQ(Preferences::GetInt("a"), 1);

    // With the way clear, the second Save must write "a" without it being set again.
    std::filesystem::remove(blocked);
    EXPECT_TRUE(Preferences::Save());
    Preferences::Unload();
    EXPECT_EQ(Preferences::GetInt("a"), 1);
}

TEST_F(PreferencesTest, TextsThatAreNotUtf8AreRefusedSoTheFileStaysWritable) {
    Preferences::SetString("ok", "fine");
    // \xc3 opens a two-byte sequence that \x28 does not continue, and \xff never occurs in UTF-8.
    // By default the JSON library throws when it dumps such text.
    Preferences::SetString("bad", "\xc3\x28");
    Preferences::SetString("\xff", "x");
    Preferences::SetInt("\xff", 1);

    EXPECT_FALSE(Preferences::HasKey("bad"));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "Preferences: a key or text that is not valid UTF-8 was not stored",
                               "Preferences: a key or text that is not valid UTF-8 was not stored",
                               "Preferences: a key that is not valid UTF-8 was not stored"}));
    ASSERT_TRUE(Preferences::Save());
    Preferences::Unload();
    EXPECT_EQ(Preferences::GetString("ok"), "fine");
}

}  // namespace
}  // namespace engine
