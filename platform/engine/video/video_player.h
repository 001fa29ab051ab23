#pragma once
// Plays a local video file into a texture, its sound through an audio source.
//
// Prepare() opens the file on a decode thread; once the first picture is
// decoded the player is prepared and Texture() shows it. Play() runs the
// picture on the audio clock while the target audio source plays the track,
// on frame time otherwise. The texture is one handle for the player's life,
// updated in place with each frame that falls due (the main thread only
// swaps buffers). A file that is missing or not a video gives an error
// state: the error event, a logged error, and a player that never prepares.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/texture_2d.h"
#include "platform/engine/weak_ref.h"

namespace engine {

class AudioSource;
class AudioStream;
namespace detail {
class VideoDecoder;
}

enum class VideoRenderMode { RenderTexture, APIOnly };
enum class VideoSource { Url };
enum class VideoAspectRatio { NoScaling, FitInside, FitOutside, Stretch };
enum class VideoAudioOutputMode { None, AudioSource };

class VideoPlayer : public Behaviour {
  public:
    VideoPlayer();
    ~VideoPlayer() override;

    bool playOnAwake = true;
    bool isLooping = false;
    // Whether Play waits for the first picture before the clock runs. The
    // player always decodes the first picture while preparing, so a prepared
    // player already shows it either way.
    bool waitForFirstFrame = true;
    VideoRenderMode renderMode = VideoRenderMode::RenderTexture;
    // How whoever draws Texture() fits it into its surface.
    VideoAspectRatio aspectRatio = VideoAspectRatio::FitInside;
    VideoSource source = VideoSource::Url;
    VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::AudioSource;

    const std::string& Url() const { return _url; }
    void SetUrl(std::string path);  // a local file path; a new one unprepares the player

    // The player has one sound track at most: track 0.
    int controlledAudioTrackCount = 1;
    void EnableAudioTrack(int track, bool enabled);
    // False (and nothing changes) for a track other than 0.
    bool SetTargetAudioSource(int track, AudioSource* target);

    void Prepare();
    bool IsPrepared() const { return _prepared; }
    void Play();  // prepares first when needed
    void Pause();
    // Back to the start, unprepared; the texture keeps its last picture.
    void Stop();
    bool IsPlaying() const { return _playing; }

    // The index of the picture shown, -1 before the first. Setting it seeks
    // (0 rewinds); a player that is not prepared just starts there next time.
    std::int64_t Frame() const { return _frame; }
    void SetFrame(std::int64_t frame);
    double PlaybackTime() const { return _clock; }  // seconds
    double Length() const { return _length; }
    int Width() const { return _texture.Width(); }  // upright
    int Height() const { return _texture.Height(); }

    // Valid once prepared; the same handle until the player goes.
    const Texture2D& Texture() const { return _texture; }

    // Main thread, for tests and the headless run on the virtual clock:
    // blocks until every player's decoder has its few pictures queued (or
    // reached the end), so what a frame shows depends on frame time alone.
    static void WaitUntilDecoded();

    Event<VideoPlayer*> prepareCompleted;
    Event<VideoPlayer*> loopPointReached;
    Event<VideoPlayer*, const std::string&> errorReceived;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void StartDecoder();
    void ReleaseDecoder();
    void FinishPreparing();
    void StartClock();
    void Present();
    bool AudioDrivesClock() const;
    void SetFlowing(bool flowing);

    std::string _url;
    bool _audioTrackEnabled = true;
    WeakRef<AudioSource> _targetAudio;
    std::shared_ptr<AudioStream> _stream;
    std::unique_ptr<detail::VideoDecoder> _decoder;
    Texture2D _texture;
    bool _prepared = false;
    bool _playing = false;
    bool _playWhenPrepared = false;
    bool _failed = false;
    bool _loopNotified = false;
    bool _playedOnAwake = false;
    std::int64_t _frame = -1;
    double _startAt = 0.0;  // where the next prepare begins
    double _clock = 0.0;
    double _length = 0.0;
    double _frameSeconds = 1.0 / 30;
    double _shownPts = 0.0;
};

}  // namespace engine
