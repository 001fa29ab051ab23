#pragma once
// A scene that holds the backend start-up and the link handler, wired as the
// screen design wires them, on the scripted backend and social SDK. Counts
// its builds so that tests see scene reloads.
#include <gtest/gtest.h>

#include "platform/engine/scene_manager.h"
#include "quillora/app/dynamic_link_manager.h"
#include "quillora/core/firebase_initialize.h"
#include "tests/support/backend/scripted_services.h"
#include "tests/support/backend/scripted_social_login.h"
#include "tests/support/log_lines.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"

namespace quillora {

using testing_support::LevelledLines;

class StartupSceneTest : public ::testing::Test {
  protected:
    StartupSceneTest() {
        FirebaseInitialize::ResetForTesting();
        engine::SceneManager::RegisterScene("Main", [this](engine::Scene& built) {
            ++builds;
            auto* object = built.CreateObject("Backend");
            auto* firebase = object->AddComponent<FirebaseInitialize>();
            auto* links = object->AddComponent<DynamicLinkManager>();
            firebase->OnFirebaseReady.AddListener([this, links] {
                ++readyEvents;
                links->OnFacebookReady();
            });
        });
    }
    ~StartupSceneTest() override { FirebaseInitialize::ResetForTesting(); }

    // Loads the scene and runs its first frame.
    void Start() {
        engine::SceneManager::LoadScene("Main");
        scene.RunFrames(1);
    }

    testing_support::TestScene scene;
    testing_support::ScriptedBackend backend;
    testing_support::ScriptedSocial social;
    testing_support::TempDataPath data;
    int builds = 0;
    int readyEvents = 0;
};

}  // namespace quillora
