#pragma once
// The AR scene's books: the default one, and a custom one from an album's
// asset bundle that takes its place until the AR screen closes. Everything
// but IsVisible goes to the book in use.
//
// A custom book may arrive after the AR screen opened: it is filled with the
// album in use and, when the default book stands on the table, shown where
// it stands while the default book goes; else the first placement shows it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ar/pose.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/bundles/object_template.h"
#include "platform/engine/weak_ref.h"
#include "quillora/albums/album_data.h"
#include "quillora/ar/dragged_direction.h"

namespace quillora {

class BookController;

class BookManager : public engine::Behaviour {
  public:
    static BookManager* Instance() { return _instance.Lock(); }

    // The default book, set in the scene.
    void SetDefaultBook(BookController* book) { _bookControllerDefault = book; }

    // The default book's model is shown (also while a custom book is in use).
    bool IsVisible() const;
    void UpdateData(const std::shared_ptr<AlbumData>& album);
    void SetActive(bool enable);
    void UpdatePose(const ar::Pose& hitPose);
    void OnPlayAnimtion(DraggedDirection dir);
    void LoadCustomBook(const std::string& url, std::uint32_t version,
                        std::function<void()> callback);
    void UnLoadCustomBook();

  protected:
    void Awake() override;

  private:
    BookController* ActiveBook() const;
    engine::Routine LoadAssetBundle(std::string url, std::uint32_t version,
                                    std::function<void()> callback);
    void InstantiateCustomBook(const engine::ObjectTemplate& book);
    void TakeDefaultBooksPlace(BookController& custom);

    static engine::WeakRef<BookManager> _instance;
    engine::WeakRef<BookController> _bookControllerDefault;
    engine::WeakRef<engine::Object> _customBook;
    engine::WeakRef<BookController> _custombookController;
    // What the AR screen gave the books since it opened, for a late custom book.
    std::shared_ptr<AlbumData> _album;
    std::optional<ar::Pose> _pose;
};

}  // namespace quillora
