// Received links and push data come from anyone who can send the app a link.
// An id found in a link either passes the safety check or is refused; a safe
// one must never reach outside the albums folder.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "quillora/app/album_link_parser.h"
#include "quillora/core/album_id.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view url(reinterpret_cast<const char*>(data), size);
    auto id = quillora::FindAlbumIdInLink(url);
    if (id && quillora::IsSafeAlbumId(*id)) {
        if (*id == "." || *id == ".." || id->find('/') != std::string_view::npos ||
            id->find('\\') != std::string_view::npos) {
            std::abort();
        }
    }
    (void)quillora::IsSafeAlbumId(url);
    return 0;
}
