#pragma once
// Received links and push messages open an album the same way: its id is left
// as the pending link and the scene restarts, so that the start-up flow runs
// again and opens it. While a book is being published the restart waits, so
// that the book being uploaded is not dropped.
#include <string>

namespace quillora {

// False, with nothing stored, for an id that is unsafe to use (it came from
// outside and would become a database key and a folder name).
bool OpenAlbumAtNextStart(const std::string& albumId);

// While one lives, a restart asked for waits; the last one to go restarts the
// scene once when one was asked for meanwhile. Owned by the screen that
// publishes, so a screen torn down cannot leave the restarts held.
class AlbumOpeningHold {
  public:
    AlbumOpeningHold();
    ~AlbumOpeningHold();
    AlbumOpeningHold(const AlbumOpeningHold&) = delete;
    AlbumOpeningHold& operator=(const AlbumOpeningHold&) = delete;
};

}  // namespace quillora
