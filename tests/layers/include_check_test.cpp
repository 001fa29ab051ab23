/*
 * Checks the include and link rules on a small source tree written to a temporary folder. SetUp
 * writes files whose includes all follow the links, tests add wrong files or extra rules, and
 * Check reads the rules from text and returns the messages. The link test needs no tree, as
 * CheckLinks works on the rules alone. Messages are compared in order, so a change to the sorting
 * breaks these tests as well as a change to the wording.
 */
#include "tests/layers/include_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace {

using ::testing::ElementsAre;

// Creates missing parent folders, since opening a stream does not. The temporary stream closes at
// once, so the text can be read by the next Check.
void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A small tree with the layers' real shape: protocol below the backend
// client and the server, the app above the platform.
class IncludeCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Write(Root() / "protocol/keys.h", "");
        Write(Root() / "platform/engine/log.h", "");
        // Found only by looking beside the includer, since "../log.h" leads nowhere useful from
        // the root.
        Write(Root() / "platform/engine/ui/button.h", "#include \"../log.h\"\n");
        Write(Root() / "platform/backend/auth.h",
              "#include \"platform/engine/log.h\"\n#include \"protocol/keys.h\"\n");
        // An include in angle brackets, which must give no message though no target provides it.
        Write(Root() / "platform/backend/curl_worker.cpp", "#include <curl/curl.h>\n");
        Write(Root() / "quillora/app/app.h", "#include \"platform/backend/auth.h\"\n");
        Write(Root() / "server/tree.cpp", "#include \"protocol/keys.h\"\n#include \"tree.h\"\n");
        Write(Root() / "server/tree.h", "");
    }

    std::vector<std::string> Check(const std::string& rules) {
        std::istringstream in(rules);
        return layers::CheckIncludes(Root(), layers::ReadIncludeRules(in));
    }

    const std::filesystem::path& Root() const { return _dir.Path(); }

    // engine is reached only through backend's public link, protocol only
    // through its private one.
    const std::string kRules =
        "protocol\tprotocol\t\t\n"
        "engine\tplatform/engine\t\t\n"
        "backend\tplatform/backend\tengine,protocol\tengine\n"
        "quillora_app\tquillora/app\tbackend\tbackend\n"
        "server\tserver\tprotocol\t\n";

  private:
    testing_support::TempDir _dir;
};

TEST_F(IncludeCheckTest, IncludesAlongTheLinksPass) {
    EXPECT_THAT(Check(kRules), ElementsAre());
}

TEST_F(IncludeCheckTest, WrongArrowsAreNamedWithFileAndLine) {
    Write(Root() / "platform/engine/scene.cpp",
          "#include \"platform/engine/log.h\"\n\n#include \"quillora/app/app.h\"\n");
    Write(Root() / "server/auth_api.cpp",
          "#include \"server/tree.h\"\n#include \"platform/backend/auth.h\"\n");
    // A private link of a dependency gives no headers.
    Write(Root() / "quillora/app/keys_use.cpp", "  #  include \"protocol/keys.h\"\n");
    // The helper file must exist in the tree: an include that cannot be found counts as an outside
    // header and would give no message.
    Write(Root() / "server/stray.cpp", "#include \"scripts/helper.h\"\n");
    Write(Root() / "scripts/helper.h", "");

    EXPECT_THAT(
        Check(kRules),
        ElementsAre(
            "platform/engine/scene.cpp:3: includes \"quillora/app/app.h\" of quillora_app, which "
            "engine does not link",
            "quillora/app/keys_use.cpp:1: includes \"protocol/keys.h\" of protocol, which "
            "quillora_app does not link",
            "server/auth_api.cpp:2: includes \"platform/backend/auth.h\" of backend, which server "
            "does not link",
            "server/stray.cpp:1: includes \"scripts/helper.h\", which belongs to no target"));
}

TEST_F(IncludeCheckTest, TargetsSharingAFolderShareTheirLinks) {
    Write(Root() / "server/main.cpp", "#include \"platform/engine/log.h\"\n");
    // First the file is wrong under the plain rules, as server links only protocol. Adding
    // server_tool to the same folder adds engine to what the folder may use, and the message goes
    // away.
    EXPECT_THAT(Check(kRules), ElementsAre(::testing::HasSubstr("server/main.cpp:1:")));
    EXPECT_THAT(Check(kRules + "server_tool\tserver\tserver,engine\t\n"), ElementsAre());
}

TEST(LinkCheckTest, LinksAgainstTheLayersOrInACircleAreNamed) {
    // engine links up to quillora_app and server links across to backend, each a layer fault.
    // quillora_app and quillora_albums share a layer, so their links are wrong only as a circle.
    // server_tests lies under tests, which has no layer limit.
    std::istringstream in(
        "protocol\tprotocol\t\t\n"
        "engine\tplatform/engine\tprotocol,quillora_app\t\n"
        "server\tserver\tprotocol,backend\t\n"
        "backend\tplatform/backend\tengine,protocol\tengine\n"
        "quillora_app\tquillora/app\tquillora_albums,backend\t\n"
        "quillora_albums\tquillora/albums\tquillora_app\t\n"
        "server_tests\ttests/server\tserver,backend,quillora_app\t\n");
    // Layer messages come first, in the order of the rules; circles follow. The walk starts at
    // backend, the first name in the alphabet, and goes through engine to quillora_app, where it
    // meets the albums circle before the link back to backend.
    EXPECT_THAT(
        layers::CheckLinks(layers::ReadIncludeRules(in)),
        ElementsAre(
            "platform/engine: engine links quillora_app of quillora/, which platform/ "
            "must not build on",
            "server: server links backend of platform/, which server/ must not build on",
            "quillora_app -> quillora_albums -> quillora_app: the links go round in a "
            "circle",
            "backend -> engine -> quillora_app -> backend: the links go round in a circle"));
}

}  // namespace
