/*
 * Drives the tree over HTTP against a running service: how written values read back, who may read
 * or write which path, what input is refused, and what a restart keeps. A test starts its own
 * service, signs up users and sends their tokens with its requests, mostly through Call, which
 * turns the exchange into a Reply. Requests build on the state left by earlier ones in the same
 * test, so their order matters. An album belongs to the user who first wrote it, and later steps
 * rely on that.
 */
#include <gtest/gtest.h>

#include "tests/server/running_service.h"

namespace {

using nlohmann::json;
using testing_support::RunningService;

// A request that got no response leaves status 0. Json parses without exceptions: a body that
// isn't JSON gives a discarded value, which fails the comparison instead of ending the test.
struct Reply {
    int status = 0;
    std::string body;
    json Json() const { return json::parse(body, nullptr, false); }
};

// The token goes on as "?auth=", so a path with a query of its own works here just with an empty
// token; tests that need both build the address themselves. A method other than the four named is
// sent as DELETE, and GET and DELETE drop the body.
Reply Call(RunningService& service, const std::string& method, const std::string& path,
           const std::string& token = "", const std::string& body = "") {
    std::string address = path + (token.empty() ? "" : "?auth=" + token);
    httplib::Result result =
        method == "GET"     ? service.Http().Get(address)
        : method == "PUT"   ? service.Http().Put(address, body, "application/json")
        : method == "PATCH" ? service.Http().Patch(address, body, "application/json")
        : method == "POST"  ? service.Http().Post(address, body, "application/json")
                            : service.Http().Delete(address);
    if (!result) return {};
    return {result->status, result->body};
}

TEST(Tree, WritesReadBackAsTheTreeTheyBuild) {
    RunningService service;
    auto ann = service.SignUp("ann@example.test");
    std::string base = "/users/" + ann.uid;
    EXPECT_EQ(Call(service, "GET", base + ".json", ann.idToken).body, "null");
    // Five keys go in and three come back: an empty object and a null leave nothing in the tree.
    auto put = Call(service, "PUT", base + ".json", ann.idToken,
                    R"({"name":"Ann","age":7,"tags":["a","b"],"empty":{},"gone":null})");
    EXPECT_EQ(put.status, 200);
    EXPECT_EQ(Call(service, "GET", base + ".json", ann.idToken).Json(),
              json::parse(R"({"name":"Ann","age":7,"tags":["a","b"]})"));
    // Arrays past ten elements, where text order ("10" < "2") is not index order.
    json pages = json::array();
    // Read in text order, the pages would come back as p0, p1, p10, p11, p2 and so on.
    for (int i = 0; i < 12; ++i) pages.push_back("p" + std::to_string(i));
    Call(service, "PUT", base + "/pages.json", ann.idToken, pages.dump());
    EXPECT_EQ(Call(service, "GET", base + "/pages.json", ann.idToken).Json(), pages);
    // With index 3 gone, 11 of 12 keys remain, and the node reads as an object keyed by index, not
    // as an array with a null in the gap.
    Call(service, "DELETE", base + "/pages/3.json", ann.idToken);
    auto gapped = Call(service, "GET", base + "/pages.json", ann.idToken).Json();
    EXPECT_TRUE(gapped.is_object());
    EXPECT_EQ(gapped.size(), 11u);
    Call(service, "DELETE", base + "/pages.json", ann.idToken);
    // The keys of a PATCH are paths below the node: one builds three levels, the null removes age,
    // and tags, not mentioned, stays.
    EXPECT_EQ(Call(service, "PATCH", base + ".json", ann.idToken,
                   R"({"name":"Anna","deep/er/leaf":true,"age":null})")
                  .status,
              200);
    EXPECT_EQ(Call(service, "GET", base + ".json", ann.idToken).Json(),
              json::parse(R"({"name":"Anna","tags":["a","b"],"deep":{"er":{"leaf":true}}})"));
    EXPECT_EQ(Call(service, "GET", base + ".json?shallow=true", "").status, 401);
    // Shallow puts true in place of a child's content, for the plain string in name as well as for
    // tags and deep.
    auto shallow = service.Http().Get(base + ".json?shallow=true&auth=" + ann.idToken);
    EXPECT_EQ(json::parse(shallow->body), json::parse(R"({"name":true,"tags":true,"deep":true})"));

    // A leaf replaced by an object below it, and the last child's removal.
    Call(service, "PUT", base + "/name/first.json", ann.idToken, R"("A")");
    EXPECT_EQ(Call(service, "GET", base + "/name.json", ann.idToken).Json(),
              json::parse(R"({"first":"A"})"));
    // Without its last child the node is gone too, so it reads null and not {}.
    EXPECT_EQ(Call(service, "DELETE", base + "/name/first.json", ann.idToken).body, "null");
    EXPECT_EQ(Call(service, "GET", base + "/name.json", ann.idToken).body, "null");

    auto silent = service.Http().Put(base + "/x.json?print=silent&auth=" + ann.idToken, "1",
                                     "application/json");
    EXPECT_EQ(silent->status, 204);
    EXPECT_EQ(silent->body, "");
}

TEST(Tree, PostAddsChildrenUnderIncreasingPushIds) {
    RunningService service;
    auto ann = service.SignUp("ann@example.test");
    std::string list = "/users/" + ann.uid + "/list.json";
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        auto reply = Call(service, "POST", list, ann.idToken, std::to_string(i)).Json();
        ASSERT_TRUE(reply.contains("name"));
        names.push_back(reply["name"]);
        EXPECT_EQ(names.back().size(), 20u);
    }
    // is_sorted lets equal ids pass; the comparison below rules them out, as a repeated id would
    // have overwritten an earlier child.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(Call(service, "GET", list, ann.idToken).Json(),
              json({{names[0], 0}, {names[1], 1}, {names[2], 2}}));

    // The reply's text lists children in key order: integer keys by number first.
    std::string mixed = "/users/" + ann.uid + "/mixed.json";
    // "09" has a leading zero, so it sorts as text, after the integers -1, 9 and 10 and before
    // "a". The body is compared as text because parsing would sort the keys anew and hide their
    // order.
    Call(service, "PUT", mixed, ann.idToken, R"({"b":1,"10":1,"a":1,"9":1,"-1":1,"09":1})");
    EXPECT_EQ(Call(service, "GET", mixed, ann.idToken).body,
              R"({"-1":1,"9":1,"10":1,"09":1,"a":1,"b":1})");
}

TEST(Tree, AccessRulesGuardEveryPath) {
    RunningService service;
    auto ann = service.SignUp("ann@example.test");
    auto bob = service.SignUp("bob@example.test");
    Call(service, "PUT", "/albums/a1.json", ann.idToken, R"({"title":"Trip"})");
    struct Case {
        const char* method;
        std::string path;
        std::string token;
        int status;
    };
    // The rows run in order and depend on it: bob's write claims b2, so ann's next one is refused.
    // Reading an album needs no token, yet a forged one gets 401 there, so a bad token is not
    // treated as none.
    const Case cases[] = {
        {"GET", "/users/" + ann.uid + ".json", ann.idToken, 200},
        {"GET", "/users/" + ann.uid + ".json", bob.idToken, 401},
        {"GET", "/users/" + ann.uid + ".json", "", 401},
        {"PUT", "/users/" + ann.uid + "/x.json", bob.idToken, 401},
        {"GET", "/users.json", ann.idToken, 401},
        {"GET", "/.json", ann.idToken, 401},
        {"GET", "/other/thing.json", ann.idToken, 401},
        {"GET", "/albums/a1.json", "", 200},
        {"GET", "/albums/a1/title.json", bob.idToken, 200},
        {"PUT", "/albums/a1/title.json", bob.idToken, 401},
        {"DELETE", "/albums/a1.json", bob.idToken, 401},
        {"PUT", "/albums/a1/title.json", "", 401},
        {"PUT", "/albums.json", ann.idToken, 401},
        {"PUT", "/albums/a1/title.json", ann.idToken, 200},
        {"PUT", "/albums/b2.json", bob.idToken, 200},
        {"PUT", "/albums/b2.json", ann.idToken, 401},
        {"GET", "/albums/a1.json", "forged-token", 401},
    };
    for (const auto& c : cases) {
        auto reply = Call(service, c.method, c.path, c.token, R"("v")");
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path;
        if (c.status == 401) {
            EXPECT_EQ(reply.body, R"({"error" : "Permission denied"})");
        }
    }
    // Removing an album keeps its owner, so nobody else takes the id over.
    EXPECT_EQ(Call(service, "DELETE", "/albums/a1.json", ann.idToken).status, 200);
    EXPECT_EQ(Call(service, "PUT", "/albums/a1.json", bob.idToken, "1").status, 401);
    // A multi-path update is checked path by path.
    auto patch =
        Call(service, "PATCH", "/.json", ann.idToken,
             json({{"users/" + ann.uid + "/n", 1}, {"users/" + bob.uid + "/n", 1}}).dump());
    EXPECT_EQ(patch.status, 401);
    // ann may write her own half, but bob's path sinks the whole update, so her n must still be
    // absent.
    EXPECT_EQ(Call(service, "GET", "/users/" + ann.uid + "/n.json", ann.idToken).body, "null");
}

TEST(Tree, BadKeysPathsAndBodiesAreRefused) {
    RunningService service;
    auto ann = service.SignUp("ann@example.test");
    std::string base = "/users/" + ann.uid;
    const char* badPath = R"({"error" : "Invalid path: Invalid token in path"})";
    const char* badData =
        R"({"error" : "Invalid data; couldn't parse JSON object, array, or value."})";
    // base is two levels, users and the uid, and 29 more make the deepest path accepted; one more
    // "/k" is refused.
    std::string deep = base;
    for (int i = 0; i < 29; ++i) deep += "/k";  // 31 levels
    struct Case {
        std::string method, path, body, reply;
    };
    // Keys are checked after percent-decoding, so %23 fails as '#'. The reply follows where the
    // bad key stands: in the address or in a PATCH key, which is itself a path, it is badPath;
    // inside a PUT value it is badData.
    const Case cases[] = {
        {"PUT", base + "/a$b.json", "1", badPath},
        {"PUT", base + "/a%23b.json", "1", badPath},
        {"PUT", base + "/a%5Bb.json", "1", badPath},
        {"PUT", base + "/a%01b.json", "1", badPath},
        // Not UTF-8: each would read back as the same U+FFFD.
        {"PUT", base + "/%ff.json", "1", badPath},
        {"PUT", base + "/%fe.json", "1", badPath},
        {"PUT", base + "/" + std::string(769, 'k') + ".json", "1", badPath},
        {"PUT", deep + "/k.json", "1", badPath},
        {"PUT", base + "/ok.json", R"({"a.b":1})", badData},
        {"PUT", base + "/ok.json", R"({"a":{"":1}})", badData},
        {"PUT", base + "/ok.json", R"({"a":{"b\u007f":1})", badData},
        {"PUT", base + "/ok.json", "{not json", badData},
        {"PATCH", base + "/ok.json", "[1]", badData},
        {"PATCH", base + "/ok.json", R"({"a/#":1})", badPath},
    };
    for (const auto& c : cases) {
        auto reply = Call(service, c.method, c.path, ann.idToken, c.body);
        EXPECT_EQ(reply.status, 400) << c.path << " " << c.body;
        EXPECT_EQ(reply.body, c.reply) << c.path << " " << c.body;
    }
    EXPECT_EQ(Call(service, "PUT", base + "/%C3%A9.json", ann.idToken, "1").status, 200);
    // 768 bytes and 31 levels are still fine; one deeper in the data is not.
    EXPECT_EQ(
        Call(service, "PUT", base + "/" + std::string(768, 'k') + ".json", ann.idToken, "1").status,
        200);
    EXPECT_EQ(Call(service, "PUT", deep + ".json", ann.idToken, "1").status, 200);
    EXPECT_EQ(Call(service, "PUT", deep + ".json", ann.idToken, R"({"a":1})").body, badData);

    // The string is one byte over 10 MiB and is refused with 400. At 17 MiB the request body
    // itself is too big and gets 413.
    auto huge = Call(service, "PUT", base + "/big.json", ann.idToken,
                     "\"" + std::string((10 << 20) + 1, 'x') + "\"");
    EXPECT_EQ(huge.status, 400);
    auto tooLarge = Call(service, "PUT", base + "/big.json", ann.idToken,
                         "\"" + std::string(17 << 20, 'x') + "\"");
    EXPECT_EQ(tooLarge.status, 413);
    EXPECT_EQ(tooLarge.body, R"({"error" : "Payload too large"})");
}

TEST(Tree, DataSurvivesARestart) {
    RunningService service;
    auto ann = service.SignUp("ann@example.test");
    Call(service, "PUT", "/albums/a1.json", ann.idToken, R"({"title":"Trip","pages":[1,2]})");
    std::string apiKey = service.Service().ApiKey();
    service.Restart();
    EXPECT_EQ(service.Service().ApiKey(), apiKey);
    EXPECT_EQ(Call(service, "GET", "/albums/a1.json").Json(),
              json::parse(R"({"title":"Trip","pages":[1,2]})"));
    // Tokens signed before the restart still hold, and the owner still owns.
    EXPECT_EQ(Call(service, "PUT", "/albums/a1/title.json", ann.idToken, R"("Back")").status, 200);
    // bob signs up after the restart, so his refusal rests on an ownership that outlived it.
    auto bob = service.SignUp("bob@example.test");
    EXPECT_EQ(Call(service, "PUT", "/albums/a1/title.json", bob.idToken, R"("Mine")").status, 401);
}

}  // namespace
