/*
 * Uploads a file as its owner, fetches it back from the address the upload answers, and then
 * checks that a missing file and another account's upload both fail. The path and address from the
 * first upload are reused at the end, so the last fetch shows whether the owner's bytes survived
 * the refused overwrite.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend/storage.h"
#include "platform/backend/storage_reference.h"
#include "platform/engine/file_address.h"
#include "platform/engine/web_request.h"
#include "quillora/albums/database_manager.h"
#include "quillora/albums/storage_manager.h"
#include "tests/integration/live_backend.h"

namespace quillora {
namespace {

using Bytes = std::vector<std::uint8_t>;

class StorageTest : public testing_support::LiveBackend {
  protected:
    std::filesystem::path LocalFile(const std::string& name, const Bytes& bytes) {
        auto path = files.Path() / name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is handed to an upload. Binary mode keeps line-end bytes as they are.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    testing_support::TempDir files;
};

TEST_F(StorageTest, AnUploadAnswersAnAddressServingItsBytesAndOnlyTheOwnerMayReplaceThem) {
    auto owner = SignedUpDevice("Ann", "ann@example.test");
    auto other = SignedUpDevice("Bo", "bo@example.test");
    Use(owner);
    const std::string albumId = DatabaseManager::CreatAlbumId();
    const std::string path = "albums/" + albumId + "/1.jpg";
    // A zero byte, line ends and bytes above 0x7F are mixed in, so treating the content as text
    // anywhere on the way would show up as a difference.
    const Bytes photo = {0xFF, 0xD8, 0xFF, 0x00, 'p', 'a', 'g', 'e', 0x0A, 0x0D, 0xFF, 0xD9};

    std::vector<std::string> answers;
    StorageManager::UploadFile(path, LocalFile("1.jpg", photo),
                               [&](std::string result) { answers.push_back(result); });
    ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }));
    const std::string url = answers[0];
    // The slashes of the object name appear as %2F, which keeps the name one segment of the
    // address. The token after the prefix is not known beforehand, so only the start is compared.
    EXPECT_EQ(url.rfind(service.BaseUrl() + "/v0/b/quillora/o/albums%2F" + albumId +
                            "%2F1.jpg?alt=media&token=",
                        0),
              0u)
        << url;
    EXPECT_EQ(Fetched(url), photo);

    // There is no such file, so the callback must get "error" as the second answer, after the url.
    StorageManager::UploadFile("albums/" + albumId + "/2.jpg", files.Path() / "missing.jpg",
                               [&](std::string result) { answers.push_back(result); });
    scene.RunFrames(10);
    EXPECT_EQ(answers, (std::vector<std::string>{url, "error"}));

    // Another account cannot put its own file in the owner's place.
    Use(other);
    auto overwrite = backend::Storage::DefaultInstance()->RootReference().Child(path).PutFileAsync(
        engine::FileAddress(LocalFile("forged.jpg", testing_support::Bytes("forged"))));
    ASSERT_TRUE(Finish(overwrite));
    EXPECT_TRUE(overwrite.IsFaulted());
    // The upload must fail by the service's refusal, not by a lost connection; a 403 tells the two
    // apart.
    EXPECT_EQ(ErrorCode(overwrite.Exception().get()), 403);
    EXPECT_EQ(Fetched(url), photo);
}

}  // namespace
}  // namespace quillora
