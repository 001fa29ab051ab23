#pragma once
// The application object: prepares every screen panel when the scene is made,
// sets the frame rate, makes sure the microphone permission was asked for
// before a recording, opens the store page, and holds the version test that
// decides whether this build can show an album.
#include <functional>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/routine.h"
#include "platform/engine/weak_ref.h"
#include "quillora/core/build_version.h"

namespace quillora {

class App : public engine::Behaviour {
  public:
    // The scene's component; null before it is created or once it is gone.
    static App* Instance();

    // Calls back once the permission was asked for, granted or not: at once
    // when the last answer was a grant, else after the device's answer. The
    // answer is kept under the preference "mic" ("true" or "false"). A callback
    // whose answer arrives after this component is gone is dropped.
    void RequestMicPermision(std::function<void()> callback);
    // Android: the store's details page of the application identifier; iOS:
    // the store page of the store id; elsewhere nothing.
    void OpenAppStore();

    // Whether this build can show an album needing `inputValue` (`IsBuildVersionAtLeast`).
    static bool IsAppVersionBiggerEqual(const std::string& inputValue) {
        return IsBuildVersionAtLeast(inputValue);
    }

  protected:
    // Activates the objects of every panel, inactive ones included, so that
    // each panel sets itself up before the first screen decision.
    void Awake() override;
    void Start() override;

  private:
    // Android and desktop: one question, answered later through the queue.
    void AskMicPermission(const std::string& permission, std::function<void()> callback);
    engine::Routine StartMicPermision(std::function<void()> callback);
    static void StoreMicAnswer(bool granted);

    static engine::WeakRef<App> _instance;
};

}  // namespace quillora
