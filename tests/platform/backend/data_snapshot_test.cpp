/*
 * Checks how JSON is read as a tree of keyed nodes, and how database references build paths and
 * refuse bad ones. Snapshots are made straight from JSON text and need no scene or service. The
 * reference tests run against a scripted backend whose list of requests must stay empty, because
 * keys are made and bad paths refused before anything is sent.
 */
#include "platform/backend/data_snapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/database.h"
#include "platform/backend/database_reference.h"
#include "platform/backend/service_exception.h"
#include "platform/engine/number_format.h"
#include "tests/support/backend/scripted_services.h"
#include "tests/support/test_scene.h"

namespace backend {
namespace {

std::vector<std::string> Keys(const std::vector<DataSnapshot>& children) {
    std::vector<std::string> keys;
    for (const auto& child : children) keys.push_back(child.Key());
    return keys;
}

TEST(DataSnapshotTest, ChildrenComeInTheTreesKeyOrder) {
    // As text, 10 would come before 9. The key -Nz is no integer and sorts by its bytes, where the
    // minus sign is below A and b.
    auto node = DataSnapshot::FromJson(
        "linked_albums", R"({"b":1,"10":1,"-Nz":1,"9":1,"A":1,"-1":1,"gone":null,"empty":{}})");
    // Integer keys by number first, then the rest by bytes; absent values are no children.
    EXPECT_EQ(Keys(node.Children()), (std::vector<std::string>{"-1", "9", "10", "-Nz", "A", "b"}));
    // Eight members less gone (null) and empty ({}) leave six.
    EXPECT_EQ(node.ChildrenCount(), 6u);
    EXPECT_EQ(node.Key(), "linked_albums");
}

TEST(DataSnapshotTest, ChildByPathAndMissingNodes) {
    auto album = DataSnapshot::FromJson(
        "a1", R"({"pages":{"i3":{"url_media":"u"}},"cover":{},"deeplink":null,"list":["x","y"]})");
    EXPECT_TRUE(album.Exists());
    EXPECT_EQ(album.Child("pages/i3/url_media").ValueText(), "u");
    EXPECT_EQ(album.Child("pages").Child("i3").Key(), "i3");
    // Array elements are children too, with their index as the key.
    EXPECT_EQ(album.Child("list/1").ValueText(), "y");
    // Five ways to be missing: an empty object, a null, an unknown key under a real node, a path
    // through a missing parent, and a key with a forbidden character. None throws; each gives an
    // empty node that can be asked further.
    for (const char* missing : {"cover", "deeplink", "pages/i3/type", "nope/deeper", "bad.key"}) {
        SCOPED_TRACE(missing);
        auto child = album.Child(missing);
        EXPECT_FALSE(child.Exists());
        EXPECT_EQ(child.ValueText(), "");
        EXPECT_TRUE(child.Children().empty());
    }
    EXPECT_FALSE(DataSnapshot::FromJson("x", "null").Exists());
    EXPECT_EQ(DataSnapshot::FromJson("x", "null").GetRawJsonValue(), "null");
}

TEST(DataSnapshotTest, ValueTextUsesTheDevicesNumberFormat) {
    const struct {
        const char* json;
        const char* point;
        const char* comma;
    } cases[] = {
        {R"("Your Title")", "Your Title", "Your Title"},
        {"1.5", "1.5", "1,5"},
        {"2", "2", "2"},
        {"-7", "-7", "-7"},
        {"12345678901234", "12345678901234", "12345678901234"},
        {"true", "true", "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(DataSnapshot::FromJson("v", std::string_view(c.json)).ValueText(), c.point);
        // The separator is static state, so each case puts the point back for the next one. Among
        // the cases only 1.5 changes; whole numbers get no grouping and no exponent, even with 14
        // digits.
        engine::NumberFormat::SetDecimalSeparator(",");
        EXPECT_EQ(DataSnapshot::FromJson("v", std::string_view(c.json)).ValueText(), c.comma);
        engine::NumberFormat::SetDecimalSeparator(".");
    }
}

TEST(DatabaseReferenceTest, PathsKeysAndLocalPushIds) {
    testing_support::TestScene scene;
    testing_support::ScriptedBackend scripted;
    auto root = Database::DefaultInstance()->RootReference();
    // One Child call may take several keys, and a trailing slash is dropped.
    auto node = root.Child("users").Child("u1/linked_albums/");
    EXPECT_EQ(node.Path(), "users/u1/linked_albums");
    EXPECT_EQ(node.Key(), "linked_albums");
    EXPECT_EQ(root.Key(), "");

    auto albums = root.Child("albums");
    std::string previous;
    for (int i = 0; i < 50; ++i) {
        auto id = albums.Push().Key();
        EXPECT_EQ(id.size(), 20u);
        // Later keys sort later as text. Fifty pushes in a row are likely to share a clock
        // reading, so time alone could not give this order. The first key is compared with an
        // empty string and passes.
        EXPECT_GT(id, previous);
        previous = id;
    }
    EXPECT_TRUE(scripted->Requests().empty()) << "a new key needs no request";
}

TEST(DatabaseReferenceTest, ABadPathFailsItsRequestsWithoutSendingThem) {
    testing_support::TestScene scene;
    testing_support::ScriptedBackend scripted;
    auto root = Database::DefaultInstance()->RootReference();
    for (const char* path : {"albums/a.b", "users/$x", "a/[b]", "bad#"}) {
        SCOPED_TRACE(path);
        // Child takes the bad path without an error. The failure shows in the request's task,
        // which is already faulted when it is returned, with no frame run.
        auto task = root.Child(path).GetValueAsync();
        ASSERT_TRUE(task.IsFaulted());
        auto inner = std::dynamic_pointer_cast<const ServiceException>(
            task.Exception()->InnerExceptions().at(0));
        ASSERT_TRUE(inner);
        EXPECT_EQ(inner->ErrorCode(), 400);
        // A good key below a bad one does not mend the path, and writes fail as reads do.
        EXPECT_TRUE(root.Child(path).Child("ok").SetValueAsync("x").IsFaulted());
    }
    EXPECT_TRUE(scripted->Requests().empty());
}

}  // namespace
}  // namespace backend
