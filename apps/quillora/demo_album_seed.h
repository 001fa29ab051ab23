#pragma once
// Puts the demo album on a fresh backend, as its publisher would: the files
// that the build drew (seed/albums/demo_album2/) are uploaded below
// "albums/demo_album2/" by a publisher account of its own, and the record
// text (seed/albums/demo_album2.json, whose addresses are the files' storage
// paths) is written under "albums/demo_album2" with the download addresses in
// their place. The tutorial's demo album then opens like any shared album.
#include <filesystem>
#include <string>

#include "platform/backend/rest/endpoints.h"

namespace quillora {

struct SeedOutcome {
    enum class Kind { Seeded, NoSeed, Failed } kind;
    std::string text;  // what was put there, or why not
};

// Blocks until the backend has answered (it runs before the app's scene).
SeedOutcome SeedDemoAlbum(const std::filesystem::path& seedFolder,
                          const backend::Endpoints& endpoints);

}  // namespace quillora
