/*
 * Exercises file storage over HTTP against a running service: uploads, downloads by token or by
 * owner, deletes, refusals and what a restart leaves behind. Each test starts a service of its own
 * and signs up its users there, so the same album and file names can return without clashing. An
 * upload answers with JSON metadata, and the download token in it feeds the later reads. The order
 * within a test matters, because the first upload under an album settles who may write there
 * afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "protocol/percent_encoding.h"
#include "tests/server/running_service.h"

namespace {

using nlohmann::json;
using testing_support::RunningService;

const std::string kObjects = "/v0/b/quillora/o";

httplib::Headers Bearer(const std::string& token) {
    return {{"Authorization", "Bearer " + token}};
}

// The name is encoded so that the server receives it whole: a raw '#' in "albums/a#1/x.jpg" would
// end the URL's query there. The result is empty when no reply came.
httplib::Result Upload(RunningService& service, const std::string& token, const std::string& name,
                       const std::string& bytes, const std::string& type = "image/jpeg") {
    return service.Http().Post(kObjects + "?name=" + protocol::PercentEncode(name), Bearer(token),
                               bytes, type);
}

std::string DownloadPath(const std::string& name, const std::string& token) {
    return kObjects + "/" + protocol::PercentEncode(name) + "?alt=media&token=" + token;
}

TEST(Storage, UploadsDownloadThroughTheirTokenWithRanges) {
    RunningService service;
    auto ann = service.SignUp("ann@example.test");
    std::string bytes = "0123456789abcdef";
    auto uploaded = Upload(service, ann.idToken, "albums/a1/0.jpg", bytes);
    ASSERT_TRUE(uploaded);
    ASSERT_EQ(uploaded->status, 200) << uploaded->body;
    auto metadata = json::parse(uploaded->body);
    EXPECT_EQ(metadata["name"], "albums/a1/0.jpg");
    EXPECT_EQ(metadata["bucket"], "quillora");
    EXPECT_EQ(metadata["contentType"], "image/jpeg");
    EXPECT_EQ(metadata["size"], "16");
    EXPECT_EQ(metadata["md5Hash"], "QDKvjWEDUSOQbljgZxQMxQ==");  // openssl md5 -binary | base64
    std::string token = metadata["downloadTokens"];
    EXPECT_EQ(token.size(), 36u);

    auto whole = service.Http().Get(DownloadPath("albums/a1/0.jpg", token));
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, bytes);
    EXPECT_EQ(whole->get_header_value("Content-Type"), "image/jpeg");
    struct RangeCase {
        const char* range;
        int status;
        std::string body;
        const char* contentRange;
    };
    // The file has 16 bytes, so its last index is 15. An end past that is cut to 15, even when the
    // number does not fit in 64 bits, and "-3" means the last three bytes, 13 to 15. A start of 16
    // has nothing to send and gets 416 with the bare size. A reversed range or an unknown unit is
    // ignored, which gives the whole file with status 200.
    const RangeCase ranges[] = {
        {"bytes=4-7", 206, "4567", "bytes 4-7/16"},
        {"bytes=1-18446744073709551615", 206, bytes.substr(1), "bytes 1-15/16"},
        {"bytes=1-99999999999999999999999", 206, bytes.substr(1), "bytes 1-15/16"},
        {"bytes=12-", 206, "cdef", "bytes 12-15/16"},
        {"bytes=-3", 206, "def", "bytes 13-15/16"},
        {"bytes=16-", 416, "", "bytes */16"},
        {"bytes=7-4", 200, bytes, ""},
        {"lines=1-2", 200, bytes, ""},
    };
    for (const auto& [range, status, body, contentRange] : ranges) {
        auto part = service.Http().Get(DownloadPath("albums/a1/0.jpg", token), {{"Range", range}});
        ASSERT_TRUE(part) << range;
        EXPECT_EQ(part->status, status) << range;
        if (status != 416) {
            EXPECT_EQ(part->body, body) << range;
        }
        // A missing header reads as an empty string, so the rows with "" check that a full reply
        // carries no Content-Range.
        EXPECT_EQ(part->get_header_value("Content-Range"), contentRange) << range;
    }
    // The owner's ID token reads without the download token, in either header form.
    for (const char* scheme : {"Bearer ", "Firebase "}) {
        auto read = service.Http().Get(kObjects + "/albums%2Fa1%2F0.jpg?alt=media",
                                       {{"Authorization", scheme + ann.idToken}});
        EXPECT_EQ(read->status, 200) << scheme;
        EXPECT_EQ(read->body, bytes) << scheme;
    }
    auto bob = service.SignUp("bob@example.test");
    // A signed-in stranger gets 404, the same answer as for a file that is not there; his delete
    // in the next test gets 403 instead.
    EXPECT_EQ(service.Http()
                  .Get(kObjects + "/albums%2Fa1%2F0.jpg?alt=media", Bearer(bob.idToken))
                  ->status,
              404);

    EXPECT_EQ(service.Http().Get(DownloadPath("albums/a1/0.jpg", "wrong"))->status, 404);
    EXPECT_EQ(service.Http().Get(kObjects + "/albums%2Fa1%2F0.jpg?alt=media")->status, 404);
    // Replacing a file gives it a new token; the old one stops working.
    auto replaced = json::parse(Upload(service, ann.idToken, "albums/a1/0.jpg", "new")->body);
    EXPECT_NE(replaced["downloadTokens"], token);
    EXPECT_EQ(service.Http().Get(DownloadPath("albums/a1/0.jpg", token))->status, 404);
    EXPECT_EQ(service.Http().Get(DownloadPath("albums/a1/0.jpg", replaced["downloadTokens"]))->body,
              "new");

    // Metadata for the token's holder or the owner.
    auto byOwner = service.Http().Get(kObjects + "/albums%2Fa1%2F0.jpg", Bearer(ann.idToken));
    EXPECT_EQ(json::parse(byOwner->body)["size"], "3");
    // Without credentials the metadata answers 401, whereas the bytes asked for with alt=media
    // above answer 404.
    EXPECT_EQ(service.Http().Get(kObjects + "/albums%2Fa1%2F0.jpg")->status, 401);
}

TEST(Storage, OnlyTheAlbumOwnerUploadsAndDeletes) {
    RunningService service;
    auto ann = service.SignUp("ann@example.test");
    auto bob = service.SignUp("bob@example.test");
    // The first upload makes Ann the owner of a1 before its record exists.
    ASSERT_EQ(Upload(service, ann.idToken, "albums/a1/0.jpg", "x")->status, 200);
    struct Case {
        std::string token, name;
        int status;
    };
    // Bob fails on ownership, while a missing or forged token gets 401. Ann's rows show that a
    // valid token is not enough: a name outside the albums or without a file part gets 403, and an
    // empty segment, "..", '#' or no name at all gets 400.
    const Case cases[] = {
        {bob.idToken, "albums/a1/1.jpg", 403},
        {"", "albums/a1/1.jpg", 401},
        {"forged", "albums/a1/1.jpg", 401},
        {ann.idToken, "users/" + ann.uid + "/x.jpg", 403},
        {ann.idToken, "albums/a1", 403},
        {ann.idToken, "albums/a1/../b2/x.jpg", 400},
        {ann.idToken, "albums/a1//x.jpg", 400},
        {ann.idToken, "albums/a#1/x.jpg", 400},
        {ann.idToken, "", 400},
        {ann.idToken, "albums/a1/sub/1.jpg", 200},
    };
    for (const auto& c : cases) {
        // Upload always sends an Authorization header, so the row without a token posts directly
        // to leave the header out altogether.
        auto reply = c.token.empty() ? service.Http().Post(
                                           kObjects + "?name=" + protocol::PercentEncode(c.name),
                                           "x", "image/jpeg")
                                     : Upload(service, c.token, c.name, "x");
        EXPECT_EQ(reply->status, c.status) << c.name;
    }
    // The claim made by the upload also guards the album's node in the JSON tree: Bob cannot write
    // a1 there, although nobody has written it yet.
    EXPECT_EQ(
        service.Http().Put("/albums/a1.json?auth=" + bob.idToken, "1", "application/json")->status,
        401);

    EXPECT_EQ(service.Http().Delete(kObjects + "/albums%2Fa1%2F0.jpg", Bearer(bob.idToken))->status,
              403);
    EXPECT_EQ(service.Http()
                  .Delete(kObjects + "/albums%2Fa1%2F0.jpg?alt=media", Bearer(ann.idToken))
                  ->status,
              204);
    EXPECT_EQ(service.Http().Delete(kObjects + "/albums%2Fa1%2F0.jpg", Bearer(ann.idToken))->status,
              404);
    EXPECT_EQ(service.Http().Get(kObjects + "/albums%2Fa1%2F0.jpg", Bearer(ann.idToken))->status,
              404);
}

TEST(Storage, MultipartUploadsAndTheSizeLimit) {
    RunningService service;
    auto ann = service.SignUp("ann@example.test");
    // The first part holds the metadata as JSON, including the name, and the second the bytes. A
    // blank line ends each part's headers, and the line break before a boundary belongs to the
    // boundary, so the content is "MOVIE" and its size 5.
    std::string body =
        "--b0\r\nContent-Type: application/json\r\n\r\n"
        R"({"name":"albums/a1/v.mp4","contentType":"video/mp4"})"
        "\r\n--b0\r\nContent-Type: video/mp4\r\n\r\nMOVIE\r\n--b0--\r\n";
    httplib::Headers headers = Bearer(ann.idToken);
    headers.emplace("X-Goog-Upload-Protocol", "multipart");
    auto reply = service.Http().Post(kObjects, headers, body, "multipart/related; boundary=b0");
    ASSERT_EQ(reply->status, 200) << reply->body;
    auto metadata = json::parse(reply->body);
    EXPECT_EQ(metadata["contentType"], "video/mp4");
    EXPECT_EQ(metadata["size"], "5");
    EXPECT_EQ(service.Http().Get(DownloadPath("albums/a1/v.mp4", metadata["downloadTokens"]))->body,
              "MOVIE");

    // The test service allows 1 MiB; the old content stays after a refused upload.
    auto tooLarge =
        Upload(service, ann.idToken, "albums/a1/v.mp4", std::string((1 << 20) + 1, 'x'));
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->status, 413);
    EXPECT_EQ(json::parse(tooLarge->body)["error"]["code"], 413);
    EXPECT_EQ(service.Http().Get(DownloadPath("albums/a1/v.mp4", metadata["downloadTokens"]))->body,
              "MOVIE");
}

// A start clears the part files of uploads a crash cut short, but not those
// written to lately: in a shared folder they are another process's uploads.
TEST(Storage, FilesSurviveARestartAndOnlyAbandonedPartFilesGo) {
    RunningService service;
    auto ann = service.SignUp("ann@example.test");
    auto metadata = json::parse(Upload(service, ann.idToken, "albums/a1/0.jpg", "kept")->body);
    const auto files = service.DataDir() / "data" / "files";
    // The temporary streams close at the end of their statements, so the bytes are written before
    // the file time is set back; a later flush would make the file look fresh again.
    std::ofstream(files / "abandoned.part") << "half";
    std::ofstream(files / "uploading.part") << "half";
    std::filesystem::last_write_time(
        files / "abandoned.part",
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    // Both part files hold the same bytes; what tells them apart is the time of their last write,
    // two hours ago against just now.
    service.Restart();
    EXPECT_EQ(service.Http().Get(DownloadPath("albums/a1/0.jpg", metadata["downloadTokens"]))->body,
              "kept");
    EXPECT_FALSE(std::filesystem::exists(files / "abandoned.part"));
    EXPECT_TRUE(std::filesystem::exists(files / "uploading.part"));
}

}  // namespace
