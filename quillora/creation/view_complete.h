#pragma once
// The completion screen: uploads the temporary album's cover and twelve pages
// one after the other with progress, each up to three times, then asks for
// the short link, writes the album record, adds the album to the user's list
// and reports the creation. Share then offers the link with the invitation
// text; the link is shown under the all-done text, so the user sees what
// they share.
//
// A file that stays refused, a failed link or record write shows the
// could-not-publish state: Try again resumes with the files not yet up, Back
// keeps the book on the device unpublished. A page file that was never made
// names its page, and the creator goes back to the review to replace it.
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/weak_ref.h"
#include "quillora/albums/album_data.h"
#include "quillora/core/pending_album.h"
#include "quillora/creation/album_share.h"
#include "quillora/ui/loading_icon_image.h"

namespace quillora {

class ViewComplete : public engine::Behaviour {
  public:
    static constexpr const char* _shareText = kAlbumInvitationText;
    static constexpr int kAttempts = 3;  // per file, pauses of 1 s and 2 s between
    static constexpr const char* kCouldNotPublish = "Could not publish your book";

    void SetParts(LoadingIconImage* loadingIcon, engine::Button* back, engine::Button* share,
                  engine::Text* allDone, engine::Text* link);
    // The could-not-publish state: its message, Try again, and the way back
    // to the review when a page is missing.
    void SetFailureParts(engine::Text* failed, engine::Button* tryAgain,
                         engine::Button* replacePage);

    void OnShowView();
    void OnHideView();
    void OnButtonShare();
    void OnButtonTryAgain();
    // The creator goes back to the review: the book stays in the slot.
    void OnButtonReplacePage();

  protected:
    void Start() override;

  private:
    enum class State { Publishing, Failed, PageMissing, Done };

    engine::Routine Publish(std::shared_ptr<AlbumData> album);
    // Ends with `*url` the file's address, or empty once every attempt failed.
    engine::Routine UploadWithRetries(std::string childPath, std::filesystem::path file,
                                      std::shared_ptr<std::string> url);
    void RecordWritten(const std::shared_ptr<AlbumData>& album, bool written);
    void Show(State state, const std::string& failure = "");
    void SetProgress(int filesUp) const;

    engine::WeakRef<LoadingIconImage> _loadingIcon;
    engine::WeakRef<engine::Button> _backButton;
    engine::WeakRef<engine::Button> _shareButton;
    engine::WeakRef<engine::Text> _textAllDone;
    engine::WeakRef<engine::Text> _textLink;
    engine::WeakRef<engine::Text> _textFailed;
    engine::WeakRef<engine::Button> _tryAgainButton;
    engine::WeakRef<engine::Button> _replacePageButton;
    engine::RoutineHandle _run;
    bool _backToReview = false;
    // From the show until the publication ends or is abandoned.
    std::optional<AlbumOpeningHold> _hold;
};

}  // namespace quillora
