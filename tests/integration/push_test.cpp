/*
 * Sends push messages to a phone through the service's HTTP address and watches how the app
 * reacts. A message with url_open must open that address and leave the scene alone, while one with
 * deeplink_open must save the album id and build the scene again. The order matters: the token has
 * to arrive before the first Send, and the build count started by LoadScene carries on through
 * both messages.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/backend/messaging.h"
#include "platform/engine/application.h"
#include "platform/engine/scene_manager.h"
#include "quillora/albums/database_manager.h"
#include "quillora/core/firebase_initialize.h"
#include "quillora/core/local_saver.h"
#include "tests/integration/live_backend.h"

namespace quillora {
namespace {

class PushTest : public testing_support::LiveBackend {
  protected:
    // What the service's operator sends to one device; the reply's status.
    int Send(const std::string& token, const nlohmann::json& data) {
        const nlohmann::json body = {{"message", {{"token", token}, {"data", data}}}};
        auto reply = Http().Post("/fcm.googleapis.com/v1/projects/quillora/messages:send",
                                 {{"Authorization", "Bearer " + service.AdminKey()}}, body.dump(),
                                 "application/json");
        // Without a reply there is no status to read; -1 matches no HTTP status, so a comparison
        // with 200 fails cleanly.
        return reply ? reply->status : -1;
    }
};

TEST_F(PushTest, MessagesToTheDevicesTokenOpenAWebAddressAndLeaveAnAlbumForTheNextStart) {
    auto phone = NewDevice();
    Use(phone);
    int builds = 0;
    engine::SceneManager::RegisterScene("Main", [&builds](engine::Scene& built) {
        ++builds;
        built.CreateObject("Backend")->AddComponent<FirebaseInitialize>();
    });
    engine::SceneManager::LoadScene("Main");
    std::string token;
    auto tokens = backend::Messaging::DefaultInstance()->SubscribeTokenReceived(
        [&token](const std::string& received) { token = received; });
    ASSERT_TRUE(RunUntil([&] { return !token.empty(); }));

    ASSERT_EQ(Send(token, {{"url_open", "https://quillora.app/news"}}), 200);
    ASSERT_TRUE(RunUntil([] { return !engine::Application::OpenedUrls().empty(); }));
    EXPECT_EQ(engine::Application::OpenedUrls(),
              std::vector<std::string>{"https://quillora.app/news"});
    // Still the build made by LoadScene, so this message did not reload the scene.
    EXPECT_EQ(builds, 1);

    const std::string albumId = DatabaseManager::CreatAlbumId();
    ASSERT_EQ(Send(token, {{"deeplink_open", albumId}}), 200);
    // The second build is the sign that the message was handled; the saved id and the log are read
    // only after it.
    ASSERT_TRUE(RunUntil([&] { return builds == 2; }));
    EXPECT_EQ(LocalSaver::GetString(LocalSaver::SaverVar::Deeplink), albumId);
    EXPECT_TRUE(scene.Log().Contains("Received a new message with key deeplink_open: " + albumId));
}

}  // namespace
}  // namespace quillora
