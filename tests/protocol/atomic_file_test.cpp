/*
 * Checks on a real temporary folder that files are replaced or created whole, with the permissions
 * asked for. Success is an empty optional, and a failure carries a value. The tests read back
 * content, mode bits and the number of folder entries, which is how a leftover temporary file
 * would show up.
 */
#include "protocol/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace protocol {
namespace {

namespace fs = std::filesystem;

// The span borrows the string's memory. A temporary argument lives until the end of the full
// expression, long enough for the write call it is passed to, but the span must not be stored.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

mode_t Mode(const fs::path& path) {
    // Zeroed first, so that a failed stat reads as mode 0 and fails the comparison instead of
    // giving a random value.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

std::size_t EntriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class AtomicFileTest : public ::testing::Test {
  protected:
    // The umask belongs to the whole process and can change the mode of new files, so it is pinned
    // for the 0644 check and put back afterwards.
    void SetUp() override { _umask = ::umask(022); }
    void TearDown() override { ::umask(_umask); }

    testing_support::TempDir dir;

  private:
    mode_t _umask = 0;
};

TEST_F(AtomicFileTest, ReplacesWholeFilesWithTheAskedAccess) {
    const fs::path file = dir.Path() / "prefs.json";
    EXPECT_EQ(WriteFileAtomically(file, Bytes("one")), std::nullopt);
    EXPECT_EQ(Mode(file), 0644u);
    EXPECT_EQ(WriteFileAtomically(file, Bytes("two"), FileAccess::OwnerOnly), std::nullopt);
    EXPECT_EQ(Read(file), "two");
    // The replacement gets the access asked for now; the 0644 of the file it replaced is not
    // carried over.
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST_F(AtomicFileTest, AFailedWriteKeepsTheOlderVersionAndLeavesNothingBehind) {
    const fs::path file = dir.Path() / "session";
    ASSERT_EQ(WriteFileAtomically(file, Bytes("old")), std::nullopt);
    // A folder where the file should be cannot be replaced by a file.
    const fs::path blocked = dir.Path() / "blocked";
    fs::create_directory(blocked);
    // The inner folder keeps the outer one from being cleared away as an empty folder.
    fs::create_directory(blocked / "inside");
    EXPECT_NE(WriteFileAtomically(blocked, Bytes("new")), std::nullopt);
    EXPECT_NE(WriteFileAtomically(dir.Path() / "missing" / "file", Bytes("new")), std::nullopt);
    EXPECT_EQ(Read(file), "old");
    // The two entries are the session file and the blocked folder.
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

TEST_F(AtomicFileTest, ATemporaryNamePlantedAsALinkIsNeverWrittenThrough) {
    // A fixed temporary name ("<file>.tmp") could be planted as a link to
    // another file, which a secret would then be written into.
    const fs::path target = dir.Path() / "target";
    std::ofstream(target) << "keep";
    const fs::path file = dir.Path() / "session";
    fs::create_symlink(target, dir.Path() / "session.tmp");
    ASSERT_EQ(WriteFileAtomically(file, Bytes("secret"), FileAccess::OwnerOnly), std::nullopt);
    EXPECT_EQ(Read(target), "keep");
    EXPECT_EQ(Read(file), "secret");
}

TEST_F(AtomicFileTest, CreatingKeepsWhatIsAlreadyThere) {
    const fs::path file = dir.Path() / "api-key";
    EXPECT_EQ(CreateFileAtomically(file, Bytes("first"), FileAccess::OwnerOnly), std::nullopt);
    EXPECT_EQ(CreateFileAtomically(file, Bytes("second"), FileAccess::OwnerOnly), std::nullopt);
    EXPECT_EQ(Read(file), "first");
    EXPECT_EQ(Mode(file), 0600u);
    // Nor does it write through a link in its place.
    const fs::path target = dir.Path() / "target";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, dir.Path() / "secret");
    // A link in the place counts as something already there: the call succeeds and writes nothing.
    EXPECT_EQ(CreateFileAtomically(dir.Path() / "secret", Bytes("new")), std::nullopt);
    EXPECT_EQ(Read(target), "keep");
    // The three are the key file, the target and the link.
    EXPECT_EQ(EntriesIn(dir.Path()), 3u);
}

}  // namespace
}  // namespace protocol
