/*
 * Turns album operations into reads and writes under `users` and `albums` in the cloud tree, and
 * the snapshots that come back into AlbumData. Typically an operation checks its ids and the
 * backend, starts a request and finishes in a main-thread continuation whose lambda holds what it
 * needs by value. Loading a user's library goes from the links, which give albums of id and role,
 * to one read per album, which AlbumDataParser puts into the same objects. Saving writes the text
 * from RecordJson and then links the album.
 */
#include "quillora/albums/database_manager.h"

#include <exception>
#include <utility>

#include "platform/backend/data_snapshot.h"
#include "platform/backend/database.h"
#include "platform/backend/database_reference.h"
#include "platform/backend/services.h"
#include "platform/backend/when_all.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "protocol/database_keys.h"
#include "quillora/albums/json_text.h"
#include "quillora/core/album_id.h"
#include "quillora/core/signed_in_state.h"

namespace quillora {
namespace {

using backend::DatabaseReference;
using backend::DataSnapshot;
using backend::Task;
using engine::Debug;

constexpr int kPageCount = 12;

DatabaseReference DatabaseRoot() {
    return backend::Database::DefaultInstance()->RootReference();
}
DatabaseReference Users() {
    return DatabaseRoot().Child("users");
}
DatabaseReference Albums() {
    return DatabaseRoot().Child("albums");
}

// Every operation asks this before its first request: without a backend set up
// there is no database to ask.
bool NoBackend(const char* operation) {
    if (backend::Services::Current()) return false;
    Debug::LogError(std::string(operation) + ": The backend is not set up.");
    return true;
}

// A user id is one key of the tree: with a "/" it would name another node.
bool RefuseUserId(const char* operation, const std::string& userId) {
    if (protocol::IsValidKey(userId)) return false;
    Debug::LogError(std::string(operation) + ": user id refused, it is not a database key");
    return true;
}

// True means refused, so callers can join the checks with || and return at the first that fails.
// The id goes through JsonQuoted so that line breaks and control characters in it appear in the
// log as escapes.
bool RefuseAlbumId(const char* operation, const std::string& albumId) {
    if (IsSafeAlbumId(albumId)) return false;
    Debug::LogError(std::string(operation) + ": album id refused: " + JsonQuoted(albumId));
    return true;
}

// The null test must come first, since the id is read from the album; after a false result callers
// may dereference the pointer.
bool RefuseAlbum(const char* operation, const std::shared_ptr<AlbumData>& album) {
    if (!album) {
        Debug::LogError(std::string(operation) + ": no album");
        return true;
    }
    return RefuseAlbumId(operation, album->Id());
}

// Reads the node and removes it when it exists; a failed read ends quietly.
void RemoveIfExists(const DatabaseReference& node) {
    node.GetValueAsync().ContinueWithOnMainThread([node](const Task<DataSnapshot>& read) {
        if (read.IsCompletedSuccessfully() && read.Result().Exists()) node.RemoveValueAsync();
    });
}

// Gives one member without outer braces, for RecordJson to join: an image page 3 with the address
// u becomes "i3":{"type":"image","url_media":"u"}. A page of any type but Video is written as an
// image.
std::string PageEntry(int number, const AlbumData::Page& page) {
    return "\"i" + std::to_string(number) + "\":{\"type\":" +
           JsonQuoted(page.type == AlbumData::PageType::Video ? "video" : "image") +
           ",\"url_media\":" + JsonQuoted(page.urlMedia) + "}";
}

}  // namespace

// The empty string is the sign of a missing backend, so the caller has to test for it before using
// the id.
std::string DatabaseManager::CreatAlbumId() {
    if (NoBackend("CreatAlbumId")) return {};
    return Albums().Push().Key();
}

void DatabaseManager::UserAdd(const std::string& userId) {
    if (userId.empty()) {
        Debug::LogError("Error UserAdd: userId IsNullOrEmpty");
        return;
    }
    if (RefuseUserId("UserAdd", userId) || NoBackend("UserAdd")) return;
    auto user = Users().Child(userId);
    user.GetValueAsync().ContinueWithOnMainThread([user](const Task<DataSnapshot>& read) {
        // Writing "" over an existing linked_albums would wipe the links below it, so only a read
        // that succeeded and found no user leads to the write.
        if (read.IsCompletedSuccessfully() && !read.Result().Exists()) {
            user.Child("linked_albums").SetValueAsync("");
        }
    });
}

void DatabaseManager::UserRemove(const std::string& userId) {
    if (userId.empty()) {
        Debug::LogError("Error UserRemove: userId IsNullOrEmpty");
        return;
    }
    if (RefuseUserId("UserRemove", userId) || NoBackend("UserRemove")) return;
    auto user = Users().Child(userId);
    user.GetValueAsync().ContinueWithOnMainThread([user](const Task<DataSnapshot>& read) {
        if (!read.IsCompletedSuccessfully()) return;
        if (read.Result().Exists()) {
            user.RemoveValueAsync();
        } else {
            Debug::LogWarning("Cannot remove user because UserId does not exist");
        }
    });
}

void DatabaseManager::AddAlbumToUser(const std::string& userId, const std::string& albumId,
                                     const std::string& type) {
    if (userId.empty() || albumId.empty() || type.empty()) {
        Debug::LogError(
            "AddAlbumToUser: string.IsNullOrEmpty(userId) || string.IsNullOrEmpty(albumId) || "
            "string.IsNullOrEmpty(type)");
        return;
    }
    if (RefuseUserId("AddAlbumToUser", userId) || RefuseAlbumId("AddAlbumToUser", albumId) ||
        NoBackend("AddAlbumToUser")) {
        return;
    }
    auto user = Users().Child(userId);
    user.GetValueAsync().ContinueWithOnMainThread(
        [user, albumId, type](const Task<DataSnapshot>& read) {
            // Only the success of the read counts: the link is written whether or not the user has
            // a node. Album a1 with type viewer ends as the value "viewer" at linked_albums/a1.
            if (read.IsCompletedSuccessfully()) {
                user.Child("linked_albums").Child(albumId).SetValueAsync(type);
            }
        });
}

void DatabaseManager::RemoveAlbumFromUser(const std::shared_ptr<AlbumData>& album) {
    // An empty id would collapse the path onto users/linked_albums.
    if (RefuseUserId("RemoveAlbumFromUser", SignedInState::UserId()) ||
        RefuseAlbum("RemoveAlbumFromUser", album) || NoBackend("RemoveAlbumFromUser")) {
        return;
    }
    RemoveIfExists(
        Users().Child(SignedInState::UserId()).Child("linked_albums").Child(album->Id()));
}

void DatabaseManager::AddAlbumToDatabase(std::shared_ptr<AlbumData> albums,
                                         std::function<void(bool written)> callback) {
    if (RefuseAlbum("AddAlbumToDatabase", albums) || NoBackend("AddAlbumToDatabase")) {
        if (callback) callback(false);
        return;
    }
    auto node = Albums().Child(albums->Id());
    node.GetValueAsync().ContinueWithOnMainThread([node, albums, callback = std::move(callback)](
                                                      const Task<DataSnapshot>&) {
        // The read's outcome is not looked at. The text is built now and not at the call, so
        // changes made to the shared album while the read ran are written too, and the node
        // afterwards holds just the fields RecordJson gives.
        node.SetRawJsonValueAsync(RecordJson(*albums))
            .ContinueWithOnMainThread([albums, callback](const Task<void>& write) {
                const bool written = write.IsCompletedSuccessfully();
                if (!written) Debug::LogWarning("AddAlbumToDatabase: the record write failed");
                if (callback) callback(written);
                // A link to a record that is not there opens nothing.
                if (written) {
                    // The user is asked for here, after the write, so the link goes to whoever is
                    // signed in at this moment. The callback has already run and does not learn
                    // how the link went.
                    AddAlbumToUser(SignedInState::UserId(), albums->Id(), albums->UserTypeStr());
                }
            });
    });
}

// Links to the album in user nodes stay; FillUserAlbumsByOne later skips them because their record
// is gone.
void DatabaseManager::RemoveAlbum(const std::shared_ptr<AlbumData>& album) {
    if (RefuseAlbum("RemoveAlbum", album) || NoBackend("RemoveAlbum")) return;
    RemoveIfExists(Albums().Child(album->Id()));
}

void DatabaseManager::GetAlbumData(std::shared_ptr<AlbumData> albums,
                                   std::function<void(RecordRead)> callback) {
    // A refused id or a missing backend is answered before this function returns, so the caller
    // must be ready for its callback by then.
    if (RefuseAlbum("GetAlbumData", albums)) {
        callback(RecordRead::Absent);
        return;
    }
    if (NoBackend("GetAlbumData")) {
        callback(RecordRead::Unanswered);
        return;
    }
    Albums()
        .Child(albums->Id())
        .GetValueAsync()
        .ContinueWithOnMainThread(
            [albums, callback = std::move(callback)](const Task<DataSnapshot>& read) {
                // A failed read says nothing about whether the record exists, so it must not be
                // reported as Absent.
                if (!read.IsCompletedSuccessfully()) {
                    Debug::LogError("GetAlbumsData TASK error");
                    callback(RecordRead::Unanswered);
                    return;
                }
                if (!read.Result().Exists()) {
                    callback(RecordRead::Absent);
                    return;
                }
                try {
                    AlbumDataParser(read.Result(), *albums);
                } catch (const std::exception& e) {
                    Debug::LogError(std::string("GetAlbumData: e: ") + e.what());
                    callback(RecordRead::Absent);
                    return;
                }
                // Stands outside the try, so an exception from the callback is not taken for a bad
                // record and answered a second time.
                callback(RecordRead::Found);
            });
}

void DatabaseManager::GetAllUserAlbums(const std::string& userId, ListCallback callback) {
    if (userId.empty()) {
        Debug::LogError("GetAllUserAlbums: string.IsNullOrEmpty(userId) ");
        return;
    }
    GetUserAlbumsId(userId, [callback = std::move(callback)](AlbumList list) {
        if (list.empty()) {
            callback(std::move(list));
            return;
        }
        // FillUserAlbumsByOne empties this list and may fill it again after this lambda has ended,
        // so it lives in shared memory; the inner lambda holds it until the result is handed over.
        auto albums = std::make_shared<AlbumList>(std::move(list));
        FillUserAlbumsByOne(albums, [albums, callback] { callback(*albums); });
    });
}

void DatabaseManager::GetUserAlbumsId(const std::string& userId, ListCallback callback) {
    // A refused id, a missing backend, a failed read and a user without links all end in an empty
    // list; only the log tells them apart.
    if (RefuseUserId("GetUserAlbumsId", userId) || NoBackend("GetUserAlbumsId")) {
        callback({});
        return;
    }
    Users().Child(userId).GetValueAsync().ContinueWithOnMainThread(
        [callback = std::move(callback)](const Task<DataSnapshot>& read) {
            if (!read.IsCompletedSuccessfully()) {
                Debug::LogError("GetUserAlbums TASK error");
                callback({});
                return;
            }
            callback(GetUserAlbumsIdParser(&read.Result()));
        });
}

void DatabaseManager::FillUserAlbumsByOne(std::shared_ptr<AlbumList> albums,
                                          std::function<void()> callback) {
    if (NoBackend("FillUserAlbumsByOne")) {
        albums->clear();
        callback();
        return;
    }
    AlbumList working;
    // Null and unsafe entries are dropped before any read starts, so that working[i] and reads[i]
    // belong to the same album.
    for (auto& album : *albums) {
        if (!RefuseAlbum("FillUserAlbumsByOne", album)) working.push_back(std::move(album));
    }
    albums->clear();
    std::vector<Task<DataSnapshot>> reads;
    for (const auto& album : working) reads.push_back(Albums().Child(album->Id()).GetValueAsync());
    backend::WhenAll(std::move(reads))
        .ContinueWithOnMainThread([albums, callback, working = std::move(working)](
                                      const Task<std::vector<DataSnapshot>>& all) {
            if (!all.IsCompletedSuccessfully()) {
                Debug::LogError("FillUserAlbumsByOne, Task.WhenAll(taskList) not completed");
                albums->clear();
                callback();
                return;
            }
            // Results come in the order the reads were started: the list's order.
            const auto& results = all.Result();
            try {
                for (std::size_t i = 0; i < results.size(); ++i) {
                    if (!results[i].Exists()) continue;  // the record was removed
                    // Fills the object made from the link instead of a new one, because the role
                    // is in the link and not in the record.
                    AlbumDataParser(results[i], *working[i]);
                    albums->push_back(working[i]);
                }
            } catch (const std::exception& e) {
                Debug::LogError(std::string("FillUserAlbumsByOne - error loading albums. ") +
                                e.what());
                // One unreadable record also discards the albums filled before it: if the third of
                // five throws, the caller gets none.
                albums->clear();
            }
            callback();
        });
}

DatabaseManager::AlbumList DatabaseManager::GetUserAlbumsIdParser(const DataSnapshot* snapshot) {
    AlbumList list;
    // After UserAdd linked_albums is "", which has no children: the loop then does not run and the
    // list stays empty.
    if (!snapshot || !snapshot->Exists() || !snapshot->HasChild("linked_albums")) return list;
    try {
        for (const auto& link : snapshot->Child("linked_albums").Children()) {
            if (RefuseAlbumId("GetUserAlbumsIdParser", link.Key())) continue;
            auto album = std::make_shared<AlbumData>();
            album->AddUser(link.Key(), link.ValueText());
            list.push_back(std::move(album));
        }
    } catch (const std::exception& e) {
        // The albums read before the failure are kept and returned.
        Debug::LogError(std::string("GetUserAlbumsParser - error parsing. ") + e.what());
    }
    return list;
}

void DatabaseManager::AlbumDataParser(const DataSnapshot& snapshot, AlbumData& album) {
    for (const auto& page : snapshot.Child("pages").Children()) {
        // Drops the "i" that PageEntry puts before the number: key "i7" gives "7". The key must
        // not be empty, or substr throws.
        album.AddPage(page.Key().substr(1), page.Child("url_media").ValueText(),
                      page.Child("type").ValueText());
    }
    if (const auto cover = snapshot.Child("cover"); cover.Exists()) {
        album.AddCover(cover.Child("url_image").ValueText(), cover.Child("title").ValueText(),
                       cover.Child("color").ValueText());
        album.AddCoverCustomUrl(cover.Child("url_image_custom").ValueText());
    }
    album.deeplink = snapshot.Child("deeplink").ValueText();
    if (const auto date = snapshot.Child("creation_date"); date.Exists()) {
        album.AddCreationData(date.ValueText());
    }
    // Each of the last two fields has its own try: a failure there costs that field alone, while
    // one further up reaches the caller, which gives up the record.
    try {
        if (const auto version = snapshot.Child("min_app_version"); version.Exists()) {
            album.minAppVersion = version.ValueText();
        }
    } catch (const std::exception&) {
        Debug::LogError("cant parse album field min_app_version");
    }
    try {
        if (const auto book = snapshot.Child("custom_book"); book.Exists()) {
            album.AddCustomBook(book.Child("url_android").ValueText(),
                                book.Child("url_ios").ValueText(),
                                book.Child("version").ValueText());
        }
    } catch (const std::exception& e) {
        Debug::LogError(std::string("cant parse album field custom_book. ") + e.what());
    }
}

std::string DatabaseManager::RecordJson(const AlbumData& albums) {
    std::string pages;
    for (int n = 1; n <= kPageCount; ++n) {
        const auto page = albums.GetPage(n);
        // A missing page is logged and left out, and the others keep their numbers: without page 2
        // the keys run i1, i3 and on to i12.
        if (!page) {
            Debug::LogError("AddAlbumToDatabase: page null");
            continue;
        }
        // The comma depends on what has been written, not on n, so a missing page 1 leaves no
        // comma in front.
        pages += (pages.empty() ? "" : ",") + PageEntry(n, *page);
    }
    const std::string cover = "{\"url_image\":" + JsonQuoted(albums.CoverImageUrl()) +
                              ",\"title\":" + JsonQuoted(albums.CoverTitle()) +
                              ",\"color\":" + JsonQuoted(albums.CoverColorStr()) + "}";
    // The short link and the date are escaped too: a quote in either must not
    // end the field and let the rest of the text add fields to the record.
    return "{\"pages\": {" + pages + "},\"cover\": " + cover +
           ",\"deeplink\":" + JsonQuoted(albums.deeplink) +
           ",\"creation_date\":" + JsonQuoted(albums.CreationDate()) + "}";
}

std::string DatabaseManager::ReadRecordJson(const AlbumData& albums) {
    std::string record = RecordJson(albums);
    // Reopens the object for more members. This relies on RecordJson ending in its brace with
    // nothing after it.
    record.pop_back();  // the closing brace
    record += ",\"min_app_version\":" + JsonQuoted(albums.minAppVersion);
    const auto& book = albums.customBook();
    if (!book.url.empty()) {
        // The address is kept only for the platform it was read on, which is this one.
        const char* key = engine::Application::Platform() == engine::RuntimePlatform::IPhonePlayer
                              ? "url_ios"
                              : "url_android";
        record += ",\"custom_book\":{\"" + std::string(key) + "\":" + JsonQuoted(book.url) +
                  ",\"version\":" + std::to_string(book.version) + "}";
    }
    return record + "}";
}

}  // namespace quillora
