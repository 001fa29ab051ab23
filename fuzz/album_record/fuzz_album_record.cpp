// Album records and users' album lists are read from the shared database,
// where their owners may have written anything. The first byte picks the
// reader; the rest is the node's JSON.
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "platform/backend/data_snapshot.h"
#include "platform/engine/debug.h"
#include "quillora/albums/album_data.h"
#include "quillora/albums/database_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Debug::SetConsoleEnabled(false), true);
    (void)quiet;
    if (size == 0) return 0;
    std::string_view json(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        auto snapshot = backend::DataSnapshot::FromJson("a1", json);
        if (data[0] % 2 == 0) {
            quillora::AlbumData album;
            try {
                quillora::DatabaseManager::AlbumDataParser(snapshot, album);
            } catch (const std::exception&) {
                return 0;  // a refused record is reported to the caller
            }
            (void)quillora::DatabaseManager::RecordJson(album);
        } else {
            (void)quillora::DatabaseManager::GetUserAlbumsIdParser(&snapshot);
        }
    } catch (const std::invalid_argument&) {
        // not JSON, or nested too deep
    }
    return 0;
}
