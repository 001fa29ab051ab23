/*
 * Builds small archives with libzip's own writer and checks what ZipArchive reports and extracts
 * from them. Items go through MakeZip to a file, ZipBytes turns that file into a byte vector, and
 * the tests open either form before calling GetEntry and Extract. Refusals are checked from two
 * sides: the returned error text, and what the temporary folder holds afterwards. Those folder
 * counts rely on ZipBytes removing its scratch archive.
 */
#include "platform/engine/zip_archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/settings.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing_support::ReadFileText;
using testing_support::WriteFileText;

// No data and empty data differ: nullopt makes MakeZip add a folder, while "" adds a file of zero
// bytes.
struct Item {
    std::string name;
    std::optional<std::string> data;  // none for a folder
    bool stored = false;              // kept uncompressed, so a test can find and spoil it
};

// Builds the archive with libzip's writer, in item order.
void MakeZip(const fs::path& file, const std::vector<Item>& items) {
    int code = 0;
    // ZIP_TRUNCATE drops whatever the file held before, so the item indexes start at 0 even when
    // the path is reused.
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    for (const Item& item : items) {
        if (!item.data) {
            ASSERT_GE(zip_dir_add(zip, item.name.c_str(), ZIP_FL_ENC_UTF_8), 0) << item.name;
            continue;
        }
        // The final 0 leaves ownership with the item: libzip will not free these bytes, and they
        // must stay in place until zip_close.
        zip_source_t* source = zip_source_buffer(zip, item.data->data(), item.data->size(), 0);
        const zip_int64_t index = zip_file_add(zip, item.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << item.name;
        if (item.stored) zip_set_file_compression(zip, index, ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(zip), 0);  // reads the sources, which live until here
}

// A failed ASSERT in MakeZip returns only from MakeZip, so control still comes back here with the
// failure recorded.
std::vector<std::uint8_t> ZipBytes(const fs::path& folder, const std::vector<Item>& items) {
    const fs::path file = folder / "built.zip";
    MakeZip(file, items);
    const std::string text = ReadFileText(file);
    // Several tests count the files in this same folder; a built.zip left behind would make those
    // counts one too high.
    fs::remove(file);
    return {text.begin(), text.end()};
}

// Repeatable filler that deflate can hardly shrink. The fixed seed gives the same text on each
// run, unsigned overflow wraps by definition, and the top byte is used because the low bits of
// such a generator repeat after short cycles.
std::string Noise(std::size_t size) {
    std::string text(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : text) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return text;
}

// The position in the result equals the archive index, which callers rely on when they pass it to
// Extract. A failed GetEntry is recorded but still adds an element, so the size stays equal to
// EntryCount.
std::vector<ZipArchive::Entry> Entries(const ZipArchive& archive) {
    std::vector<ZipArchive::Entry> entries;
    for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
        ZipArchive::Entry entry;
        std::string error;
        EXPECT_TRUE(archive.GetEntry(i, entry, error)) << error;
        entries.push_back(entry);
    }
    return entries;
}

class ZipArchiveTest : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    std::string error;
};

TEST_F(ZipArchiveTest, EntriesComeInArchiveOrderAndFilesExtractWithTheirData) {
    const std::string page = Noise(10'000);  // more than one copy buffer
    const std::vector<Item> items = {
        {"album/", std::nullopt}, {"album/0.jpg", page}, {"album/1.mp4", "abc"}, {"empty", ""}};
    // Runs once for each way of opening, so that bytes and file must give the same result.
    const auto check = [&](ZipArchive& archive) {
        ASSERT_TRUE(archive.IsOpen());
        const auto entries = Entries(archive);
        ASSERT_EQ(entries.size(), 4u);
        const std::vector<std::tuple<std::string, bool, std::uint64_t>> expected = {
            {"album/", true, 0},
            {"album/0.jpg", false, 10'000},
            {"album/1.mp4", false, 3},
            {"empty", false, 0}};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(std::tie(entries[i].name, entries[i].isDirectory, entries[i].size),
                      expected[i]);
        }
        const fs::path out = dir.Path() / "out";
        // Clears the files of the previous run; otherwise the second archive could pass on what
        // the first one extracted.
        fs::remove_all(out);
        // Extract does not make missing parent folders, so album has to exist beforehand.
        fs::create_directories(out / "album");
        // Index 0 is the folder entry, which Extract refuses.
        for (std::size_t i : {1u, 2u, 3u}) {
            EXPECT_TRUE(archive.Extract(i, out / entries[i].name, error)) << error;
        }
        EXPECT_EQ(ReadFileText(out / "album/0.jpg"), page);
        EXPECT_EQ(ReadFileText(out / "album/1.mp4"), "abc");
        EXPECT_TRUE(fs::exists(out / "empty"));
        EXPECT_EQ(fs::file_size(out / "empty"), 0u);
        // Exactly the two extracted files: a temporary file left beside them would raise the
        // count.
        EXPECT_EQ(std::distance(fs::directory_iterator(out / "album"), {}), 2);
    };

    ZipArchive fromBytes;
    ASSERT_TRUE(fromBytes.OpenBytes(ZipBytes(dir.Path(), items), error)) << error;
    check(fromBytes);

    MakeZip(dir.Path() / "album.zip", items);
    ZipArchive fromFile;
    ASSERT_TRUE(fromFile.OpenFile(dir.Path() / "album.zip", error)) << error;
    check(fromFile);
}

TEST_F(ZipArchiveTest, ExtractReplacesAnExistingFile) {
    ZipArchive archive;
    ASSERT_TRUE(archive.OpenBytes(ZipBytes(dir.Path(), {{"a.txt", "new"}}), error));
    // The old text is longer on purpose: writing over it without cutting it off would leave "new
    // and longer".
    WriteFileText(dir.Path() / "a.txt", "old and longer");
    ASSERT_TRUE(archive.Extract(0, dir.Path() / "a.txt", error)) << error;
    EXPECT_EQ(ReadFileText(dir.Path() / "a.txt"), "new");
}

TEST_F(ZipArchiveTest, ExtractStopsOnAMissingFolderAndCreatesNothing) {
    ZipArchive archive;
    ASSERT_TRUE(archive.OpenBytes(ZipBytes(dir.Path(), {{"album/1.jpg", "x"}}), error));
    const fs::path destination = dir.Path() / "album" / "1.jpg";
    EXPECT_FALSE(archive.Extract(0, destination, error));
    EXPECT_THAT(error, HasSubstr(destination.string()));
    EXPECT_THAT(error, HasSubstr("No such file or directory"));
    // The parent folder must not appear as a side effect of the failed call.
    EXPECT_FALSE(fs::exists(dir.Path() / "album"));
}

TEST_F(ZipArchiveTest, ASpoiltEntryLeavesTheOldFileAndNoPartOfTheNewOne) {
    const std::string text(8'000, 'A');
    // Stored, not deflated, so the 8,000 letters stand in the archive as they are and the search
    // below can find them.
    std::vector<std::uint8_t> bytes = ZipBytes(dir.Path(), {{"a.txt", text, true}});
    const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    ASSERT_NE(at, bytes.end());
    // The length stays right and only one byte in the middle changes, so the damage shows only
    // when the checksum over the whole entry is compared, after data has already been read.
    at[5000] = 'B';  // the checksum no longer holds
    ZipArchive archive;
    ASSERT_TRUE(archive.OpenBytes(std::move(bytes), error)) << error;
    WriteFileText(dir.Path() / "a.txt", "old");

    EXPECT_FALSE(archive.Extract(0, dir.Path() / "a.txt", error));
    EXPECT_THAT(error, HasSubstr("CRC"));
    EXPECT_EQ(ReadFileText(dir.Path() / "a.txt"), "old");
    // Only a.txt may remain, which also rules out a temporary file from the failed attempt.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);
}

// Every header of the archive declares `size` uncompressed bytes.
void DeclareSize(std::vector<std::uint8_t>& bytes, std::uint32_t size) {
    // Zip stores its numbers little-endian, so copying the integer's bytes as they lie in memory
    // fits a little-endian host.
    const auto put = [&](std::size_t at) { std::memcpy(bytes.data() + at, &size, 4); };
    // A plain scan for signatures, without following the archive's structure; it suits data that
    // does not itself contain these byte sequences. The size lies two bytes further on in a
    // central directory record because that record has one more two-byte version field.
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (bytes[i] != 'P' || bytes[i + 1] != 'K') continue;
        if (bytes[i + 2] == 3 && bytes[i + 3] == 4) put(i + 22);  // local header
        if (bytes[i + 2] == 1 && bytes[i + 3] == 2) put(i + 24);  // central directory
    }
}

TEST_F(ZipArchiveTest, InflatedBytesAreCountedAcrossEntriesWhateverTheHeadersDeclare) {
    // Settings are shared through static calls, so the earlier values are kept and put back at the
    // end for the tests that follow.
    const Settings before = Settings::Current();
    Settings capped = before;
    capped.zipInflatedBytes = 1 << 20;
    Settings::Set(capped);
    const std::string zeros(3 << 20, '\0');
    std::vector<std::uint8_t> lying = ZipBytes(dir.Path(), {{"big.bin", zeros}});
    // The entry really inflates to 3,145,728 bytes but declares 10, far below the 1,048,576
    // budget. Checking the declared size alone would let it through.
    DeclareSize(lying, 10);
    ZipArchive archive;
    ASSERT_TRUE(archive.OpenBytes(std::move(lying), error)) << error;
    ZipArchive::Entry entry;
    ASSERT_TRUE(archive.GetEntry(0, entry, error));
    EXPECT_EQ(entry.size, 10u);
    EXPECT_FALSE(archive.Extract(0, dir.Path() / "big.bin", error));
    EXPECT_EQ(error, "big.bin inflates past the zipInflatedBytes budget of 1048576 bytes");
    EXPECT_FALSE(fs::exists(dir.Path() / "big.bin"));

    // Each half fits the budget alone, but together they make 1,200,000 bytes, so the second
    // extraction must fail. The first succeeds although big.bin went past the budget on this same
    // object before it was reopened.
    const std::string half(600'000, 'x');
    ASSERT_TRUE(archive.OpenBytes(ZipBytes(dir.Path(), {{"a", half}, {"b", half}}), error));
    EXPECT_TRUE(archive.Extract(0, dir.Path() / "a", error)) << error;
    EXPECT_FALSE(archive.Extract(1, dir.Path() / "b", error));
    // Entry 0 was extracted a moment ago; with a limit of 1,000 its 600,000 bytes are now refused.
    archive.LimitInflatedBytes(1000);
    EXPECT_FALSE(archive.Extract(0, dir.Path() / "a", error));
    Settings::Set(before);
}

// Only a whole ".." component counts as a step upwards, so "..a", "b.." and "..." pass. Yet "a/.."
// fails although it would not climb above the start. Backslashes and drive prefixes are refused on
// every platform.
TEST_F(ZipArchiveTest, NamesThatCouldLeaveTheDestinationAreUnsafe) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"demo_album2/0.jpg", true},
        {"1.mp4", true},
        {"a/./b", true},
        {"..a/b..", true},
        {"a/...", true},
        {"", false},
        {"/etc/passwd", false},
        {"../x", false},
        {"a/../../x", false},
        {"a/..", false},
        {"..", false},
        {"a\\b", false},
        {"..\\x", false},
        {"C:/Windows/x", false},
        {"c:x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZipArchive::Entry{c.name}.HasSafeName(), c.safe) << c.name;
    }
}

TEST_F(ZipArchiveTest, ExtractRefusesFoldersAndUnsafeNames) {
    // The target folders exist, so the refusals below cannot be mistaken for a missing-folder
    // error.
    fs::create_directories(dir.Path() / "out" / "sub");
    ZipArchive archive;
    ASSERT_TRUE(archive.OpenBytes(
        ZipBytes(dir.Path(), {{"sub/", std::nullopt}, {"../escaped", "x"}, {"/abs", "x"}}), error));
    const auto entries = Entries(archive);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_FALSE(archive.Extract(0, dir.Path() / "out" / "sub", error));
    EXPECT_EQ(error, "sub/ is a folder");
    EXPECT_FALSE(entries[1].HasSafeName());
    // The destination itself lies inside out; the refusal comes from the name stored in the
    // archive, not from the path passed in.
    EXPECT_FALSE(archive.Extract(1, dir.Path() / "out" / "escaped", error));
    EXPECT_EQ(error, "refused the entry name ../escaped");
    EXPECT_FALSE(archive.Extract(2, dir.Path() / "out" / "abs", error));
    EXPECT_EQ(error, "refused the entry name /abs");
    // The two are out and out/sub, so none of the three calls wrote a file.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(dir.Path()), {}), 2);
}

TEST_F(ZipArchiveTest, BadArchivesAndIndexesAreReportedNotRead) {
    ZipArchive archive;
    EXPECT_FALSE(archive.OpenBytes({'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'}, error));
    EXPECT_THAT(error, HasSubstr("Not a zip archive"));
    EXPECT_FALSE(archive.IsOpen());
    EXPECT_EQ(archive.EntryCount(), 0u);

    EXPECT_FALSE(archive.OpenFile(dir.Path() / "missing.zip", error));
    EXPECT_THAT(error, HasSubstr("missing.zip"));
    EXPECT_FALSE(archive.IsOpen());

    // The same object must open normally after two failed attempts.
    ASSERT_TRUE(archive.OpenBytes(ZipBytes(dir.Path(), {{"a", "x"}}), error));
    ZipArchive::Entry entry;
    // With one entry the only valid index is 0, so 1 is the first one past the end.
    EXPECT_FALSE(archive.GetEntry(1, entry, error));
    EXPECT_EQ(error, "no entry 1 in the archive");
    EXPECT_FALSE(archive.Extract(1, dir.Path() / "a", error));
    archive.Close();
    EXPECT_FALSE(archive.IsOpen());
    // Index 0 was valid until Close, so this failure comes from the closed state and not from the
    // range.
    EXPECT_FALSE(archive.GetEntry(0, entry, error));
}

}  // namespace
}  // namespace engine
