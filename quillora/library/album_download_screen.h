#pragma once
// What the two download screens share: the routine that fetches an album's
// missing files into its folder one at a time (cover, pages 1 to 12, then the
// custom book) with progress in fourteen steps, the book's title and cover as
// soon as they are known, and the not-supported panel.
//
// A file is kept only when it reads as the kind its record names (a captive
// portal's page saved as "3.jpg" is no photo). A file that fails, either way,
// is asked for again after a growing pause; when it still fails the run stops
// and the screen shows its download-failed state, from which the user tries
// again or leaves. Files already in the folder are never fetched again, so
// trying again resumes where the last run stopped.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/weak_ref.h"
#include "quillora/albums/album_data.h"
#include "quillora/ui/loading_icon_image.h"

namespace quillora {

class AlbumDownloadScreen : public engine::Behaviour {
  public:
    using Action = std::function<void()>;

    static constexpr int kSteps = 14;
    static constexpr int kAttempts = 3;  // per file, pauses of 1 s and 2 s between

    // The back button of the not-supported panel: hides the screen without its
    // hide event, then deactivates the panel.
    void OnBackButton();
    // The try-again button of the download-failed state.
    void OnButtonTryAgain();

    void SetProgress(int loadedFile);
    engine::RoutineHandle LoadAlbumFiles(Action callback);

    // Set in the screen design.
    void SetLoadingImage(LoadingIconImage* image) { _loadingImage = image; }
    void SetNotSupported(engine::Object* panel) { notSupported = panel; }
    void SetDownloadFailed(engine::Object* text, engine::Object* tryAgain) {
        _textDownloadFailed = text;
        _buttonTryAgain = tryAgain;
    }
    void SetBookFace(engine::Text* title, engine::RawImage* cover) {
        _textTitle = title;
        _imageCover = cover;
    }

  protected:
    // The ready step of both screens: `albumReady`, then the not-supported panel
    // when this build cannot show the temporary album.
    void RaiseReady(engine::Event<>& albumReady);
    // Starts a new run, ending one still going.
    void StartLoading(Action callback);
    void StopLoading();
    void ShowDownloadFailed(bool show);
    // The screen's reaction to a run that stopped on a failed file.
    virtual void OnDownloadFailed() { ShowDownloadFailed(true); }
    // The message when the run finds no temporary album; empty: none.
    virtual const char* MissingAlbumError() const { return ""; }
    virtual void Retry() = 0;

    engine::WeakRef<LoadingIconImage> _loadingImage;
    engine::WeakRef<engine::Object> notSupported;
    engine::WeakRef<engine::Object> _textDownloadFailed;
    engine::WeakRef<engine::Object> _buttonTryAgain;
    engine::WeakRef<engine::Text> _textTitle;
    engine::WeakRef<engine::RawImage> _imageCover;

  private:
    enum class Fetch { Pending, Done, Failed };

    engine::Routine Download(Action callback);
    // Fetches `url` into `path` unless it is there; Failed once every attempt failed.
    engine::Routine FetchFile(std::string url, std::filesystem::path path,
                              AlbumData::PageType type);
    void ShowCover(const std::filesystem::path& path);

    int _loadedFile = 0;
    Fetch _fetch = Fetch::Done;
    engine::RoutineHandle _run;
};

}  // namespace quillora
