#pragma once
// Inside the video player: a file decoded on a worker thread into a small
// queue of upright RGBA frames, its sound into an audio stream. The main
// thread takes the frames that are due and hands their buffers back.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/audio/audio_stream.h"

namespace engine::detail {

struct VideoFrame {
    double pts = 0.0;  // seconds from the start of the file
    std::int64_t index = 0;
    std::vector<std::uint8_t> rgba;
};

struct VideoInfo {
    int width = 0;  // as shown, after the display rotation
    int height = 0;
    int rotation = 0;  // clockwise degrees applied to the coded frames
    double duration = 0.0;
    double frameRate = 30.0;  // the average; frames follow their own times
    bool hasAudio = false;
};

class VideoDecoder {
  public:
    enum class State { Opening, Ready, Failed };

    // Starts decoding at once. `audio` receives the sound, or none is decoded.
    VideoDecoder(std::string path, std::shared_ptr<AudioStream> audio);
    ~VideoDecoder();  // stops and joins the worker
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Ready once the first frame is queued; Failed with the reason in Error().
    State GetState() const;
    std::string Error() const;
    VideoInfo Info() const;  // valid once Ready

    std::optional<double> FrontPts() const;
    bool PopFront(VideoFrame& frame);
    // A presented frame's buffer, for the next frame of the same size.
    void Recycle(std::vector<std::uint8_t> buffer);
    // The last frame was decoded and taken.
    bool Finished() const;

    // Blocks until the queue is full, the file ended or failed, and no seek
    // is pending (tests and the headless run on the virtual clock).
    void WaitUntilSettled() const;

    // Decoding starts again from the frame at or before `seconds`, frames
    // before it dropped; the queue and the sound are emptied at once.
    void Seek(double seconds);

  private:
    struct Codecs;
    void Run();
    bool Open(Codecs& codecs, std::string& error);
    bool DecodeAll(Codecs& codecs);
    bool WaitForRoom();

    const std::string _path;
    const std::shared_ptr<AudioStream> _audio;
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    State _state = State::Opening;
    std::string _error;
    VideoInfo _info;
    std::deque<VideoFrame> _queue;
    std::vector<std::vector<std::uint8_t>> _spare;
    bool _endOfFile = false;
    std::optional<double> _seekTo;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace engine::detail
