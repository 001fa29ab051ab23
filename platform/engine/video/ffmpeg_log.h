#pragma once
// FFmpeg reports what it meets in a file (a cut stream, a bad header) on
// stderr by default. Its messages belong in the app's log file, with the
// app's own lines, and not on the console, where a user reads only ours.

namespace engine {

// From now on, for every thread; a second call changes nothing.
void SendFfmpegMessagesToLog();

}  // namespace engine
