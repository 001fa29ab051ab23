#pragma once
// The viewer's AR view as the frame and recording benches draw it: the
// session, the camera feed as the background, the table's plane grid and the
// default book placed on the table, the device still or walking around it.
// Resets the frame loop (the virtual clock at `framesPerSecond`) and runs it
// until the book has faded in.
namespace bench {

void BuildARView(bool walking, int framesPerSecond);

}  // namespace bench
