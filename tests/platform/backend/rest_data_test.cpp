// The REST client's tree and file storage against a loopback fake.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/backend/auth.h"
#include "platform/backend/database.h"
#include "platform/backend/database_reference.h"
#include "platform/backend/storage.h"
#include "platform/backend/storage_reference.h"
#include "tests/platform/backend/rest_fake_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_scene.h"

namespace backend::testing_rest {
namespace {

// Each test installs its answers on the fake, calls Start, drives `services`, and then reads back
// what the fake recorded. Tasks are waited for with Await, which keeps draining the main-thread
// queue; a plain blocking wait would leave work posted there unrun.
class RestDataTest : public ::testing::Test {
  protected:
    void Start(bool signIn = true) {
        // The "id-1" given out here is the credential that later checks look for, as the `auth`
        // query value of the tree and as the Bearer header of the storage.
        server.Answer(
            "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword", 200,
            R"({"localId":"u1","email":"a@b.test","idToken":"id-1","refreshToken":"r","expiresIn":"3600"})");
        server.Start();
        services = std::make_shared<RestServices>(server.ClientEndpoints(), "");
        if (signIn) {
            ASSERT_TRUE(
                Await(services->GetAuth()->SignInWithEmailAndPasswordAsync("a@b.test", "x")));
        }
    }
    // The requests after the sign-in.
    std::vector<Received> Calls() const {
        auto all = server.Requests();
        // Holds only after a sign-in, whose request sits at index 0. With nothing recorded,
        // begin() + 1 would step past the end, so tests that start with `false` read Requests()
        // directly.
        return {all.begin() + 1, all.end()};
    }

    // Members are destroyed in reverse order, so the fixture lets go of the client before the
    // server and the scene go.
    testing_support::TestScene scene;
    FakeServer server;
    std::shared_ptr<RestServices> services;
};

TEST_F(RestDataTest, ReadDeliversChildrenInKeyOrderWithTheUsersToken) {
    server.Answer("/users/u1/linked_albums.json", 200,
                  R"({"b":"x","10":"y","2":"z","a":{"n":1.5}})");
    Start();
    auto read =
        services->GetDatabase()->GetReference("users/u1").Child("linked_albums").GetValueAsync();
    ASSERT_TRUE(Await(read));
    ASSERT_TRUE(read.IsCompletedSuccessfully());
    auto snapshot = read.Result();
    EXPECT_EQ(snapshot.Key(), "linked_albums");
    std::vector<std::string> keys;
    for (const auto& child : snapshot.Children()) keys.push_back(child.Key());
    // The fake sends b, 10, 2, a. Integer keys come first and by value, so 2 precedes 10 although
    // "10" sorts before "2" as text; the other keys follow as strings.
    EXPECT_EQ(keys, (std::vector<std::string>{"2", "10", "a", "b"}));
    EXPECT_EQ(snapshot.Child("a/n").ValueText(), "1.5");
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "GET");
    EXPECT_EQ(calls[0].query["auth"], "id-1");
}

TEST_F(RestDataTest, ARecordNestedPastTheLimitFailsTheReadInsteadOfTheApp) {
    // The brackets balance, so the text is well-formed JSON and only its depth can be the reason
    // for refusing it. At 100,000 levels, code that recurses once per level could exhaust the
    // stack.
    server.Answer("/albums/a1.json", 200, std::string(100000, '[') + std::string(100000, ']'));
    Start(false);
    auto read = services->GetDatabase()->GetReference("albums/a1").GetValueAsync();
    ASSERT_TRUE(Await(read));
    EXPECT_TRUE(read.IsFaulted());
}

TEST_F(RestDataTest, WritesSendJsonSilentlyAndDenialsFailWithTheStatus) {
    server.Answer("/albums/a1/(title|pages).json", 204, "");
    server.Answer("/albums/a1.json", 204, "");
    server.Answer("/users/u2.json", 401, R"({"error" : "Permission denied"})");
    Start();
    auto db = services->GetDatabase();
    // All three writes are under way before the first is awaited, so the fake may record them in a
    // different order.
    std::vector<Task<void>> writes = {
        db->GetReference("albums/a1/title").SetValueAsync("Tom \"& Jerry\""),
        db->GetReference("albums/a1/pages").SetRawJsonValueAsync(R"({"0":{"kind":"photo"}})"),
        db->GetReference("albums/a1").RemoveValueAsync(),
    };
    for (auto& write : writes) {
        ASSERT_TRUE(Await(write));
        EXPECT_TRUE(write.IsCompletedSuccessfully());
    }
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 3u);
    // Looking requests up by path keeps the checks independent of arrival order.
    std::map<std::string, Received> byPath;
    for (const auto& call : calls) byPath[call.path] = call;
    EXPECT_EQ(byPath["/albums/a1/title.json"].method, "PUT");
    // A plain string value goes out as a JSON string, with outer quotes added and inner ones
    // escaped, while the raw JSON of the pages is sent unchanged.
    EXPECT_EQ(byPath["/albums/a1/title.json"].body, R"("Tom \"& Jerry\"")");
    EXPECT_EQ(byPath["/albums/a1/pages.json"].body, R"({"0":{"kind":"photo"}})");
    EXPECT_EQ(byPath["/albums/a1.json"].method, "DELETE");
    // operator[] on the query map inserts an empty string for an absent parameter, so a missing
    // one fails the comparison; this is why `call` is not const.
    for (auto& call : calls) {
        EXPECT_EQ(call.query["print"], "silent");
        EXPECT_EQ(call.query["auth"], "id-1");
    }

    auto denied = db->GetReference("users/u2").GetValueAsync();
    ASSERT_TRUE(Await(denied));
    EXPECT_EQ(ErrorCode(denied), 401);
    EXPECT_EQ(denied.Exception()->InnerExceptions()[0]->Message(), "Permission denied");
}

TEST_F(RestDataTest, WithoutASignedInUserTheTreeIsReadWithoutCredential) {
    // A `null` body means that there is no data at the path: the read succeeds and its snapshot
    // does not exist.
    server.Answer("/albums/a1.json", 200, "null");
    Start(false);
    auto read = services->GetDatabase()->GetReference("albums/a1").GetValueAsync();
    ASSERT_TRUE(Await(read));
    EXPECT_FALSE(read.Result().Exists());
    auto all = server.Requests();
    ASSERT_EQ(all.size(), 1u);
    // Counting the key also catches an `auth` parameter that is present but empty.
    EXPECT_EQ(all[0].query.count("auth"), 0u);
}

TEST_F(RestDataTest, UploadSendsTheFilesBytesAndTheDownloadAddressCarriesItsToken) {
    // The size arrives as a JSON string and the tokens as one comma-separated string; the checks
    // below expect the number 5 and two entries.
    const std::string metadata =
        R"({"name":"albums/a1/0.jpg","bucket":"quillora","contentType":"image/jpeg","size":"5","md5Hash":"h","downloadTokens":"tok1,tok2"})";
    // The first route takes the upload. The object's own route is given with escaped and with
    // plain slashes, so the answer doesn't depend on which form the server matches.
    server.Answer("/v0/b/quillora/o", 200, metadata);
    server.Answer("/v0/b/quillora/o/albums%2Fa1%2F0.jpg", 200, metadata);
    server.Answer("/v0/b/quillora/o/albums/a1/0.jpg", 200, metadata);
    Start();
    testing_support::TempDir dir;
    auto file = dir.Path() / "0.jpg";
    // The temporary stream closes at the end of the statement, so the five bytes are on disk
    // before the upload reads them.
    std::ofstream(file, std::ios::binary) << "\xFF\xD8jpg";
    auto object = services->GetStorage()->RootReference().Child("albums/a1").Child("0.jpg");

    auto upload = object.PutFileAsync("file://" + file.string());
    ASSERT_TRUE(Await(upload));
    ASSERT_TRUE(upload.IsCompletedSuccessfully());
    EXPECT_EQ(upload.Result().size, 5);
    EXPECT_EQ(upload.Result().downloadTokens, (std::vector<std::string>{"tok1", "tok2"}));
    auto address = object.GetDownloadUrlAsync();
    ASSERT_TRUE(Await(address));
    // The object name is a single path segment, hence %2F for its slashes, and the first of the
    // two tokens is the one used.
    EXPECT_EQ(address.Result(),
              server.Url() + "/v0/b/quillora/o/albums%2Fa1%2F0.jpg?alt=media&token=tok1");

    auto calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "POST");
    EXPECT_EQ(calls[0].query["name"], "albums/a1/0.jpg");
    EXPECT_EQ(calls[0].body, "\xFF\xD8jpg");
    EXPECT_EQ(calls[0].contentType, "image/jpeg");
    EXPECT_EQ(calls[0].authorization, "Bearer id-1");
    EXPECT_EQ(calls[1].method, "GET");
    EXPECT_EQ(calls[1].authorization, "Bearer id-1");

    auto missing = object.PutFileAsync("file://" + (dir.Path() / "gone.jpg").string());
    ASSERT_TRUE(Await(missing));
    // Code 0 still means a ServiceException, only without an HTTP status; ErrorCode would give -1
    // for an error of another shape.
    EXPECT_EQ(ErrorCode(missing), 0);
    EXPECT_EQ(Calls().size(), 2u) << "nothing is sent for a file that cannot be read";
}

TEST_F(RestDataTest, DeleteOfAMissingObjectFailsWithNotFound) {
    server.Answer("/v0/b/quillora/o/.*", 404, R"({"error":{"code":404,"message":"Not Found"}})");
    Start();
    auto deletion = services->GetStorage()->RootReference().Child("albums/a1/9.jpg").DeleteAsync();
    ASSERT_TRUE(Await(deletion));
    EXPECT_EQ(ErrorCode(deletion), 404);
    EXPECT_EQ(Calls().at(0).method, "DELETE");
}

}  // namespace
}  // namespace backend::testing_rest
