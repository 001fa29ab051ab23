#pragma once
// The download screen of an album that arrived by a shared link or a push
// message: checks that the album exists, reads its record, fetches the
// missing files, then lets the user go on (to the AR screen when signed in,
// to the account screens otherwise, as the screen design wires the events).
//
// The record read is kept beside the album's files, so a book downloaded
// before opens without a network: when the database cannot answer, the kept
// record is used and the screen says it is offline. When the database says
// the record is gone (its creator deleted the album), the book is not
// available and the kept copy goes with it.
//
// Back is shown from the moment the screen is up: a database read may hang
// up to the transport's stall limit, and the user leaves whenever they like.
// An answer that comes after they left is dropped.
#include <string>

#include "platform/engine/event.h"
#include "platform/engine/object.h"
#include "platform/engine/weak_ref.h"
#include "quillora/albums/database_manager.h"
#include "quillora/library/album_download_screen.h"

namespace quillora {

class ViewLoadDeeplink : public AlbumDownloadScreen {
  public:
    static constexpr const char* kKeptRecordName = "record.json";

    void OnDeeplinkLaunch(const std::string& deeplinkAlbumId);
    // Listener of the panel's OnShow.
    void OnViewShowed();
    void OnButtonready();
    // The user went to the account screens from this book: once signed in,
    // the book comes again (a pending link for the next sign-in report) and
    // opens without another press of the ready button.
    void OpenAfterSignIn();
    void OnButtonNotAvailable();

    engine::Event<> albumReady;
    engine::Event<> albumReadyNotRegistered;
    engine::Event<> albumReadyIsRegistered;
    engine::Event<> albumNotExistsBeforeAnimation;
    engine::Event<> albumNotExists;

    // Set in the screen design.
    void SetStateObjects(engine::Object* buttonReady, engine::Object* buttonBack,
                         engine::Object* textNotAvailable, engine::Object* textOffline) {
        _buttonReady = buttonReady;
        _buttonBack = buttonBack;
        _textNotAvailable = textNotAvailable;
        _textOffline = textOffline;
    }
    const std::string& DeeplinkAlbumId() const { return _deeplinkAlbumId; }

  protected:
    void OnDownloadFailed() override;
    const char* MissingAlbumError() const override { return "ViewUploadView, album == null"; }
    void Retry() override { OnViewShowed(); }

  private:
    void OnAlbumAnswer(DatabaseManager::RecordRead read);
    // The record kept by an earlier download into the temporary album; false: none.
    bool UseKeptRecord();
    void KeepRecord() const;
    void ForgetKeptRecord() const;
    void ShowNotAvailable(bool show);
    // Whether the book the user signed in for is ready now; forgets it if so.
    bool TakeOpenAfterSignIn();

    engine::WeakRef<engine::Object> _buttonReady;
    engine::WeakRef<engine::Object> _buttonBack;
    engine::WeakRef<engine::Object> _textNotAvailable;
    engine::WeakRef<engine::Object> _textOffline;
    std::string _deeplinkAlbumId;
    // The album to open as soon as it is ready, signed in; empty: none.
    std::string _openAfterSignIn;
    // Counts the checks started and left: an answer for an older one is dropped.
    int _check = 0;
};

}  // namespace quillora
