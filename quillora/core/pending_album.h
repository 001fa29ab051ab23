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

// Between the two, a restart asked for is held; the end restarts the scene
// once when one was asked for meanwhile.
void HoldAlbumOpening();
void ReleaseAlbumOpening();

}  // namespace quillora
