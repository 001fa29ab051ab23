#pragma once
// The application's scene on the virtual clock, the scripted backend and the
// scripted social SDK, driven the way a user drives it: taps on controls found
// by their names and text typed into the on-screen keyboard.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/input/input_simulator.h"
#include "platform/engine/input/on_screen_keyboard.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/text.h"
#include "quillora/accounts/auth_manager.h"
#include "quillora/core/firebase_initialize.h"
#include "quillora/core/local_saver.h"
#include "quillora/ui/ui_view.h"
#include "scenes/main_scene.h"
#include "scenes/scene_lookup.h"
#include "tests/support/backend/scripted_services.h"
#include "tests/support/backend/scripted_social_login.h"
#include "tests/support/log_lines.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"

namespace quillora::scenes {

using Lines = std::vector<std::string>;

// A field's look: its text colour and its frame's colour.
struct Look {
    engine::Color text;
    engine::Color frame;
    bool operator==(const Look&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Look& look) {
    auto put = [&](const engine::Color& c) {
        out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
    };
    out << "text ";
    put(look.text);
    out << " frame ";
    put(look.frame);
    return out;
}

inline const Look kWrong{{1, 0, 0, 1}, {1, 0, 0, 1}};
inline const Look kNormal{{0, 0, 0, 1}, {0, 0, 0, 0.3f}};
inline const Look kNormalOnDark{{1, 1, 1, 1}, {1, 1, 1, 1}};

class MainSceneTest : public ::testing::Test {
  protected:
    // Frames that cover a button's punch before its click and a panel's slide.
    static constexpr int kSettleFrames = 60;

    MainSceneTest() {
        FirebaseInitialize::ResetForTesting();
        AuthManager::SetSignedOut();
        engine::InputSimulator::Clear();
        engine::TouchScreenKeyboard::Reset();
        // A returning user who has seen the tutorial, so that the start-up
        // flow goes straight to the accounts or the menu.
        LocalSaver::SetBool(LocalSaver::SaverVar::FirstStart, false);
        LocalSaver::SetBool(LocalSaver::SaverVar::Tutorial, false);
        backend->AnswerAutomatically(true);
        backend->SetRule([this](const testing_support::ScriptedRequest& request)
                             -> std::optional<testing_support::Answer> {
            auto answer = answers.find(request.kind);
            if (answer == answers.end() || answer->second.empty()) return std::nullopt;
            auto next = answer->second.front();
            answer->second.erase(answer->second.begin());
            return next;
        });
        backend->AddAccount(kAnn, kAnnPassword);
        RegisterMainScene();
    }
    ~MainSceneTest() override {
        engine::InputSimulator::Clear();
        engine::TouchScreenKeyboard::Reset();
        FirebaseInitialize::ResetForTesting();
        AuthManager::SetSignedOut();
    }

    // Loads the scene and lets the start-up settle until the splash is gone;
    // forgets its log.
    void Start() {
        engine::SceneManager::LoadScene(kMainSceneName);
        scene.RunFrames(1);  // the start-up flow shows the splash as it starts
        scene.RunUntil([] { return !Control<UIView>("Splash")->IsViewActive(); }, 600);
        scene.RunFrames(kSettleFrames);
        scene.Log().Clear();
    }
    // Starts with Ann signed in from an earlier run.
    void StartSignedIn() {
        backend->SignInAs(kAnn);
        Start();
    }

    void Tap(const std::string& path) {
        ASSERT_NE(FindControl(path), nullptr) << path;
        TapControl(path);
        scene.RunFrames(kSettleFrames);
    }
    void Type(const std::string& path, const std::string& text) {
        ASSERT_NE(FindControl(path), nullptr) << path;
        EnterText(path, text);
        scene.RunFrames(engine::InputSimulator::PendingFrames() + 1);
        ASSERT_EQ(TextOf(path), text) << path;
    }

    static std::string TextOf(const std::string& path) {
        auto* field = Control<engine::InputField>(path);
        if (field) return field->GetText();
        auto* label = Control<engine::Text>(path);
        return label ? label->GetText() : "<none>";
    }
    static Look LookOf(const std::string& path) {
        auto* field = Control<engine::InputField>(path);
        auto* frame = Control<engine::Image>(path + "/Frame");
        if (!field || !frame) return {};
        return {field->TextComponent()->GetColor(), frame->GetColor()};
    }
    // The account, shell, download and AR panels that are shown, in drawing order.
    static Lines ShownPanels() {
        Lines shown;
        for (const char* name :
             {"Menu", "CreateAccount", "Login", "MyAccount", "DeleteAccount", "LogOut",
              "AccountDeleted", "LoadDeeplink", "ARView", "SaveShare", "Tutorial", "Splash"}) {
            auto* view = Control<UIView>(name);
            if (view && view->IsViewActive()) shown.push_back(name);
        }
        return shown;
    }
    // The authentication requests made, in order, as "Kind path".
    Lines AuthRequests() const {
        Lines made;
        for (const auto& request : backend->Requests()) {
            if (request.kind >= testing_support::RequestKind::CreateUser &&
                request.kind <= testing_support::RequestKind::UpdatePassword) {
                made.push_back(std::string(testing_support::RequestKindName(request.kind)) + " " +
                               request.path);
            }
        }
        return made;
    }
    Lines Log() const { return testing_support::LevelledLines(scene.Log()); }

    static inline const backend::UserInfo kAnn{"u1", "Ann", "ann@example.test", "password"};
    static constexpr const char* kAnnPassword = "ann-secret-1";

    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    testing_support::ScriptedBackend backend;
    testing_support::ScriptedSocial social;
    // Answers for the next requests of a kind, in order; then the model answers.
    std::map<testing_support::RequestKind, std::vector<testing_support::Answer>> answers;
};

}  // namespace quillora::scenes
