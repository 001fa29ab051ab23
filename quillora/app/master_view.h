#pragma once
// The start-up decision and the demo album. After every sign-in state report
// it decides which screens to show: the tutorial with the demo album, the
// account creation screen, the main menu, or the shared album whose link
// arrived while the app was starting. It also unpacks the demo album from the
// archive shipped in the read-only assets folder, once per installation.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/routine.h"
#include "platform/engine/weak_ref.h"
#include "quillora/ui/ui_view.h"

namespace quillora {

class AlbumManager;

class MasterView : public engine::Behaviour {
  public:
    // An album id to open as a shared album.
    engine::Event<std::string> DeeplinkLaunch;
    // The demo album's id, to open it from the tutorial.
    engine::Event<std::string> DemoLaunch;

    // The start-up decision; runs after every sign-in state report.
    void OnAuthStateChanged();
    void CallDeeplinkFromTutorial();
    void SetTutorialViewed();

    // Makes sure the album's folder is there, unpacking the demo archive into
    // it when it is not, then calls back. A folder that exists is never filled
    // again, even an empty one. The archive is unpacked beside it (".unpacking"
    // in the albums folder) and moved into place whole, so a failed or killed
    // extraction leaves no folder and the next start unpacks again.
    void UnzipDemoAlbum(const std::string& albumId, std::function<void()> callback);
    // Calls back after `duration` seconds of frame time.
    void WaitForSecond(float duration, std::function<void()> callback);

    // Writes the archive's files under `outFolder`, in archive order, into
    // folders that must exist; stops at the first failure, keeping what was
    // written. Entries whose names could land outside `outFolder` are logged
    // and skipped. Whether every entry was read and written.
    static bool ExtractZipFile(std::vector<std::uint8_t> bytes,
                               const std::filesystem::path& outFolder);

    // Settings of the screen design.
    void SetSplashScreenView(UIView* view) { _splashScreenView = view; }
    void SetTutorialView(UIView* view) { _tutorialView = view; }
    void SetMenuView(UIView* view) { _menuView = view; }
    void SetDemoAlbumId(std::string id) { _demoAlbumId = std::move(id); }
    const std::string& DemoAlbumId() const { return _demoAlbumId; }

  protected:
    void Start() override;

  private:
    // `done(extracted)`: whether the archive was loaded and fully extracted.
    engine::Routine LoadFileFromStreamingAssets(std::filesystem::path path,
                                                std::filesystem::path outFolder,
                                                std::function<void(bool)> done);
    engine::Routine WaitForSecondRoutine(float duration, std::function<void()> callback);
    void LaunchDeeplink(const std::string& deeplink);
    // The splash goes one second after the demo album is in place.
    void UnzipDemoThenHideSplash();
    // `step` on this view when the returned callback runs, if the view still lives.
    std::function<void()> Later(std::function<void(MasterView&)> step);
    void AfterAlbumList(AlbumManager* albums, const std::string& userId,
                        std::function<void()> next);

    engine::WeakRef<UIView> _splashScreenView;
    engine::WeakRef<UIView> _tutorialView;
    engine::WeakRef<UIView> _menuView;
    std::string _demoAlbumId = "demo_album2";
};

}  // namespace quillora
