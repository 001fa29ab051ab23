#pragma once
// The application's scene: the root canvas with every panel, the event
// system, and the components of the shell, the albums and the accounts, wired
// to each other.
//
// Objects have stable names so that the headless demo and the tests can find
// and tap them: panels are children of the root canvas "Canvas" ("Menu",
// "SelectMemory", "CreateAccount", "Login", "MyAccount", "DeleteAccount",
// "LogOut", "AccountDeleted", "DevLogin", "Tutorial", "Splash", in drawing
// order), controls are children of their panel ("CreateAccount/Email", "MyAccount/Save"); see
// scene_lookup.h and the README.
namespace engine {
class Scene;
}

namespace quillora::scenes {

inline constexpr const char* kMainSceneName = "Main";
inline constexpr const char* kRootCanvasName = "Canvas";

void BuildMainScene(engine::Scene& scene);
// Registers BuildMainScene under kMainSceneName.
void RegisterMainScene();

}  // namespace quillora::scenes
