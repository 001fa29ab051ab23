/*
 * Keeps one small text file per unpublished album inside that album's folder. Keep writes it,
 * Forget deletes it, and Load walks the album folders and rebuilds an AlbumData from each file it
 * can read. Keep and Load have to agree on the layout: id, newline, record.
 */
#include "quillora/albums/unpublished_books.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/backend/data_snapshot.h"
#include "platform/engine/application.h"
#include "platform/engine/atomic_file.h"
#include "platform/engine/debug.h"
#include "quillora/albums/database_manager.h"
#include "quillora/core/album_id.h"

namespace quillora {

namespace fs = std::filesystem;

// The album's id on the first line (the folder's name encodes it), then its record.
void UnpublishedBooks::Keep(const AlbumData& album) {
    const std::string text = album.Id() + "\n" + DatabaseManager::RecordJson(album);
    album.CreateAlbumDirectory();
    if (auto failure = engine::WriteFileAtomically(
            album.GetAlbumDirectory() / kFileName,
            {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})) {
        engine::Debug::LogWarning("The unpublished book is not kept: " + *failure);
    }
}

// Deletes only the record file; the folder and its media stay. A file that is already gone is no
// error.
void UnpublishedBooks::Forget(const AlbumData& album) {
    std::error_code error;
    fs::remove(album.GetAlbumDirectory() / kFileName, error);
}

std::vector<std::shared_ptr<AlbumData>> UnpublishedBooks::Load() {
    std::vector<std::shared_ptr<AlbumData>> books;
    std::error_code error;
    const fs::path folder = engine::Application::PersistentDataPath() / "albums";
    // The error-code forms report failure without throwing: a missing albums folder gives an empty
    // list, and a failed step ends the walk with the books found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::ifstream in(it->path() / kFileName, std::ios::binary);
        if (!in) continue;
        std::string id;
        std::getline(in, id);
        const std::string record{std::istreambuf_iterator<char>(in), {}};
        // The id is text from a file, so it is checked before it reaches the album.
        if (!IsSafeAlbumId(id)) continue;
        auto album = std::make_shared<AlbumData>();
        album->AddUser(id, AlbumData::UserType::Creator);
        try {
            DatabaseManager::AlbumDataParser(backend::DataSnapshot::FromJson(id, record), *album);
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("A kept unpublished book cannot be read: ") +
                                    e.what());
            continue;
        }
        album->unpublished = true;
        books.push_back(std::move(album));
    }
    return books;
}

}  // namespace quillora
