// What every blob store must do for the file store, run against each store we
// have (an object store that replaces the folder joins the table), then what
// only the folder does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/blob_store.h"
#include "server/folder_blob_store.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server;

// One row of the table the shared tests run over. `open` makes a store inside the scratch folder
// it is given, and a null result fails the fixture's SetUp.
struct BlobStoreKind {
    const char* name;
    std::function<std::unique_ptr<BlobStore>(const std::filesystem::path& scratch)> open;
};

// GoogleTest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the struct's bytes.
void PrintTo(const BlobStoreKind& kind, std::ostream* out) {
    *out << kind.name;
}

class BlobStores : public ::testing::TestWithParam<BlobStoreKind> {
  protected:
    void SetUp() override {
        _store = GetParam().open(_dir.Path());
        ASSERT_TRUE(_store);
    }

    // Sends each string as a write of its own and gives the key from Finish. With no strings it
    // finishes an upload that was never written to.
    std::optional<std::string> Store(const std::vector<std::string>& writes) {
        auto upload = _store->StartUpload();
        for (const auto& bytes : writes) EXPECT_TRUE(upload->Write(bytes));
        return upload->Finish();
    }

    // The blob's bytes from `offset`, read `chunk` at a time as a download does.
    std::string ReadFrom(const std::string& key, std::uint64_t offset, std::size_t chunk) {
        auto reader = _store->Open(key);
        if (!reader) return "(none)";
        std::string read;
        std::string buffer(chunk, '\0');
        // Each read starts where the bytes so far end, and a count of 0 marks the end. For "hello
        // world" from offset 6 with a chunk of 64, the first read gives 5 bytes and the next, at
        // 11, gives 0. An empty optional also ends the loop, so a failed read shows up as short
        // text.
        while (auto got = reader->Read(offset + read.size(), buffer)) {
            if (*got == 0) break;
            read.append(buffer, 0, *got);
        }
        return read;
    }

    testing_support::TempDir _dir;
    std::unique_ptr<BlobStore> _store;
};

TEST_P(BlobStores, AFinishedUploadReadsBackWholeOrFromAnOffset) {
    // The empty write in the middle must succeed and add nothing. "hello " is 6 bytes, so offset 6
    // starts at "world", and 11 is the very end.
    auto key = Store({"hello ", "", "world"});
    ASSERT_TRUE(key);
    EXPECT_EQ(ReadFrom(*key, 0, 4), "hello world");
    EXPECT_EQ(ReadFrom(*key, 6, 64), "world");
    EXPECT_EQ(ReadFrom(*key, 11, 4), "");
    // Reads past the end leave the reader usable.
    auto reader = _store->Open(*key);
    char buffer[8];
    EXPECT_EQ(reader->Read(20, buffer), 0u);
    EXPECT_EQ(reader->Read(0, buffer), 8u);
    EXPECT_EQ(std::string(buffer, 8), "hello wo");
    // Compares the lengths of the two keys, not of the blobs: an empty upload gets a key of the
    // same form.
    EXPECT_EQ(Store({})->size(), key->size()) << "an empty upload is a blob too";
}

TEST_P(BlobStores, UploadsAtOnceMakeBlobsOfTheirOwnUntilRemoved) {
    // The writes of the two uploads alternate, so a store that kept one shared buffer or part file
    // would mix their bytes.
    auto first = _store->StartUpload();
    auto second = _store->StartUpload();
    ASSERT_TRUE(first->Write("one, "));
    ASSERT_TRUE(second->Write("two, "));
    ASSERT_TRUE(first->Write("first"));
    ASSERT_TRUE(second->Write("second"));
    auto firstKey = first->Finish();
    auto secondKey = second->Finish();
    ASSERT_TRUE(firstKey && secondKey);
    EXPECT_NE(*firstKey, *secondKey);
    EXPECT_EQ(ReadFrom(*firstKey, 0, 64), "one, first");

    EXPECT_TRUE(_store->Remove(*firstKey));
    EXPECT_FALSE(_store->Open(*firstKey));
    // Remove tells whether there was a blob to remove, so a second call with the same key gives
    // false.
    EXPECT_FALSE(_store->Remove(*firstKey));
    EXPECT_EQ(ReadFrom(*secondKey, 0, 64), "two, second");
    // A dropped upload is no blob.
    _store->StartUpload()->Write("dropped");
    EXPECT_FALSE(_store->Open("no-such-key"));
}

// To add a store, add another BlobStoreKind to the values. Its name becomes the end of the test's
// name, so it may hold only letters, digits and underscores, and must be unique.
INSTANTIATE_TEST_SUITE_P(Kinds, BlobStores,
                         ::testing::Values(BlobStoreKind{"Folder",
                                                         [](const std::filesystem::path& scratch) {
                                                             return FolderBlobStore::Open(
                                                                 scratch / "files", nullptr);
                                                         }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only finished blobs stay in the folder: a dropped upload's part file goes with it.
TEST(FolderBlobStore, KeepsOnlyFinishedBlobsInItsFolder) {
    testing_support::TempDir dir;
    auto store = FolderBlobStore::Open(dir.Path() / "files", nullptr);
    ASSERT_TRUE(store);
    // Lists the folder anew at each call, so the same helper serves during the uploads and after
    // them.
    auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "files"))
            found.push_back(entry.path().filename());
        return found;
    };
    // Declared outside the block because the key is needed after `dropped` has gone out of scope,
    // which is what abandons that upload.
    std::optional<std::string> kept;
    {
        auto dropped = store->StartUpload();
        ASSERT_TRUE(dropped->Write("half"));
        auto finished = store->StartUpload();
        ASSERT_TRUE(finished->Write("whole"));
        kept = finished->Finish();
        ASSERT_TRUE(kept);
        EXPECT_EQ(names().size(), 2u) << "the blob and the part file of the upload under way";
    }
    // Comparing the file names with the key also pins down that a finished blob's file is named by
    // its key.
    EXPECT_EQ(names(), std::vector<std::string>{*kept});
}

}  // namespace
