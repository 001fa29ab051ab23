/*
 * Keeps the default book and an optional custom one, and passes album, pose, showing and page
 * turns to whichever ActiveBook picks. UpdateData and UpdatePose also remember what they were
 * given, because a custom book is loaded in a coroutine and can arrive after both.
 * UnLoadCustomBook drops the custom book and the remembered values, which makes the default book
 * the active one again.
 */
#include "quillora/ar/book_manager.h"

#include <exception>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/bundles/asset_bundle_request.h"
#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "platform/engine/settings.h"
#include "quillora/ar/book_components.h"
#include "quillora/ar/book_controller.h"

namespace quillora {

engine::WeakRef<BookManager> BookManager::_instance;

void BookManager::Awake() {
    _instance = this;
    // Has to happen before a custom bundle is loaded, since its book names these components.
    RegisterBookComponents();
}

BookController* BookManager::ActiveBook() const {
    // The custom book wins for as long as it exists; when its weak reference is empty, calls fall
    // back to the default one.
    if (auto* custom = _custombookController.Lock()) return custom;
    return _bookControllerDefault.Lock();
}

bool BookManager::IsVisible() const {
    const BookController* book = _bookControllerDefault.Lock();
    return book && book->IsVisible();
}

void BookManager::UpdateData(const std::shared_ptr<AlbumData>& album) {
    _album = album;
    if (auto* book = ActiveBook()) book->UpdateData(album);
}

void BookManager::SetActive(bool enable) {
    engine::Debug::Log(_custombookController.Lock() ? "BookManager.SetActive: custom book"
                                                    : "BookManager.SetActive: default book");
    if (auto* book = ActiveBook()) book->SetActive(enable);
}

void BookManager::UpdatePose(const ar::Pose& hitPose) {
    _pose = hitPose;
    if (auto* book = ActiveBook()) book->UpdatePose(hitPose);
}

void BookManager::OnPlayAnimtion(DraggedDirection dir) {
    if (auto* book = ActiveBook()) book->OnPlayAnimtion(dir);
}

void BookManager::LoadCustomBook(const std::string& url, std::uint32_t version,
                                 std::function<void()> callback) {
    StartCoroutine(LoadAssetBundle(url, version, std::move(callback)));
}

// The arguments are taken by value because the routine goes on after LoadCustomBook has returned,
// when a reference to the caller's url could be dangling.
engine::Routine BookManager::LoadAssetBundle(std::string url, std::uint32_t version,
                                             std::function<void()> callback) {
    auto request = engine::AssetBundleRequest::Get(std::move(url), version);
    request.Send();
    // Capturing the request by reference works because it lives in the coroutine's frame for the
    // whole wait.
    co_await engine::WaitUntil{[&request] { return request.IsDone(); }};
    if (request.Result() != engine::WebRequestResult::Success) {
        engine::Debug::LogError(request.Error().empty()
                                    ? "LoadAssetBundle: uwr.isNetworkError || uwr.isHttpError"
                                    : "LoadAssetBundle: " + request.Error());
    } else if (auto bundle = request.Bundle()) {
        bool instantiated = false;
        const auto* book = bundle->LoadAsset(engine::Settings::Current().customBookAsset);
        if (!book) {
            engine::Debug::Log("BookManager cant find any CustomBook in bundle");
        } else {
            try {
                InstantiateCustomBook(*book);
                instantiated = true;
            } catch (const std::exception&) {
                engine::Debug::LogError("BookManager InstantiateCustomBook problem");
            }
        }
        // Reached with or without a usable book, and after a caught exception too. The template
        // came from the bundle and is not used past this point.
        bundle->Unload();
        if (instantiated) {
            co_await engine::NextFrame{};  // a book hides its model as it starts
            // Looked up again after the frame, as UnLoadCustomBook may have run in the meantime.
            if (auto* custom = _custombookController.Lock()) TakeDefaultBooksPlace(*custom);
        }
    }
    // Called after a failed load as well, so it tells the caller that the attempt is over, not
    // that a custom book exists.
    if (callback) callback();
}

void BookManager::InstantiateCustomBook(const engine::ObjectTemplate& book) {
    // Works on a copy, as the bundle's template is const, and clears the placement it came with.
    // The quaternion takes w first, so this one means no rotation.
    engine::ObjectTemplate placed = book;
    placed.position = glm::vec3(0.0f);
    placed.rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    placed.scale = glm::vec3(1.0f);
    engine::Object* copy = engine::Instantiate(placed, *GetObject()->GetScene(), GetObject());
    _customBook = copy;
    _custombookController = copy->GetComponent<BookController>();
    // The created object stays in _customBook even then, so UnLoadCustomBook can still destroy it,
    // while ActiveBook keeps using the default book.
    if (!_custombookController.Lock()) {
        engine::Debug::Log("InstantiateCustomBook _custombookController == null");
    }
}

void BookManager::TakeDefaultBooksPlace(BookController& custom) {
    if (_album) custom.UpdateData(_album);
    auto* standing = _bookControllerDefault.Lock();
    // The custom book then stays hidden but filled, and the next placement reaches it through
    // ActiveBook.
    if (!standing || !standing->IsVisible() || !_pose) return;
    // The new book is placed, shown and opened at the right page before the old one goes, so the
    // resting state is read while the default book still stands.
    custom.UpdatePose(*_pose);
    custom.SetActive(true);
    custom.OpenAtPageOf(*standing);
    standing->SetActive(false);
}

void BookManager::UnLoadCustomBook() {
    engine::Destroy(_customBook.Lock());
    _customBook.Reset();
    _custombookController.Reset();
    // Forgotten with the book, so a custom book that arrives later is not filled or placed from a
    // session that has ended.
    _album.reset();
    _pose.reset();
}

}  // namespace quillora
