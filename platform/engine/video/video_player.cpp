/*
 * Each Update() compares the decoder's queued frame times with _clock and copies the newest due
 * frame into the texture. A decoder lives from Prepare() until Stop() or destruction; Update()
 * polls it through opening to prepared or failed, so the events fire from there and not from the
 * decode thread. Play() on an unprepared player is only remembered, and FinishPreparing() acts on
 * it. The audio stream is shared between the decoder that fills it and the source that plays it,
 * so both ends are set up and released together.
 */
#include "platform/engine/video/video_player.h"

#include <algorithm>
#include <vector>

#include "platform/engine/audio/audio_output.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/audio/audio_stream.h"
#include "platform/engine/debug.h"
#include "platform/engine/time.h"
#include "platform/engine/video/video_decoder.h"

namespace engine {
namespace {

// Built on first use and not locked, so players must be created and destroyed on the main thread.
std::vector<VideoPlayer*>& LivePlayers() {
    static std::vector<VideoPlayer*> players;
    return players;
}

}  // namespace

VideoPlayer::VideoPlayer() {
    LivePlayers().push_back(this);
}

VideoPlayer::~VideoPlayer() {
    ReleaseDecoder();
    std::erase(LivePlayers(), this);
}

void VideoPlayer::WaitUntilDecoded() {
    for (VideoPlayer* player : LivePlayers()) {
        if (player->_decoder) player->_decoder->WaitUntilSettled();
    }
}

void VideoPlayer::SetUrl(std::string path) {
    if (path == _url) return;
    // The current decoder holds the old path and _startAt was meant for the old file, so both go.
    // A start frame must therefore be set after the new path.
    Stop();
    _url = std::move(path);
}

// Read only when a decoder starts, so a change during playback waits for the next Stop() and
// Prepare().
void VideoPlayer::EnableAudioTrack(int track, bool enabled) {
    if (track == 0) _audioTrackEnabled = enabled;
}

bool VideoPlayer::SetTargetAudioSource(int track, AudioSource* target) {
    if (track != 0) return false;
    _targetAudio = target;
    return true;
}

void VideoPlayer::Prepare() {
    if (_decoder || _url.empty()) return;
    StartDecoder();
}

void VideoPlayer::StartDecoder() {
    _failed = false;
    AudioSource* target = audioOutputMode == VideoAudioOutputMode::AudioSource && _audioTrackEnabled
                              ? _targetAudio.Lock()
                              : nullptr;
    if (target) {
        // Two seconds: the decoder runs ahead by its few queued pictures only,
        // and a paused source drops what it does not play.
        _stream =
            std::make_shared<AudioStream>(AudioOutput::Channels(), AudioOutput::OutputSampleRate(),
                                          2 * AudioOutput::OutputSampleRate());
        target->SetStream(_stream);
    }
    _decoder = std::make_unique<detail::VideoDecoder>(_url, _stream);
    // The worker is already running here, so the start position goes in as an ordinary seek.
    if (_startAt > 0) _decoder->Seek(_startAt);
}

// Runs again in the destructor after OnDestroy(), when both pointers are already null. The target
// is held weakly and may have been destroyed first, leaving nothing to detach.
void VideoPlayer::ReleaseDecoder() {
    _decoder.reset();  // joins the decode thread before the stream goes
    if (_stream) {
        if (AudioSource* target = _targetAudio.Lock()) target->SetStream(nullptr);
        _stream.reset();
    }
}

void VideoPlayer::Play() {
    if (_playing) return;
    if (!_prepared) {
        // Prepare() returns at once while a decoder is still opening, so this flag alone carries
        // the call to FinishPreparing().
        _playWhenPrepared = true;
        Prepare();
        return;
    }
    StartClock();
}

void VideoPlayer::StartClock() {
    _playing = true;
    _loopNotified = false;
    SetFlowing(true);
}

void VideoPlayer::Pause() {
    // Also cancels a Play() that is still waiting for the first picture, when _playing is not yet
    // set.
    _playWhenPrepared = false;
    if (!_playing) return;
    _playing = false;
    SetFlowing(false);
}

void VideoPlayer::Stop() {
    _playWhenPrepared = false;
    _playing = false;
    _prepared = false;
    ReleaseDecoder();
    _frame = -1;
    _clock = 0.0;
    _startAt = 0.0;
}

void VideoPlayer::SetFrame(std::int64_t frame) {
    // At 1/30 second per frame, frame 90 becomes 3.0 seconds; a negative frame counts as 0.
    const double seconds = static_cast<double>(std::max<std::int64_t>(frame, 0)) * _frameSeconds;
    _loopNotified = false;
    if (!_decoder) {
        _startAt = seconds;
        return;
    }
    _decoder->Seek(seconds);
    _clock = seconds;
}

void VideoPlayer::SetFlowing(bool flowing) {
    if (_stream) _stream->SetFlowing(flowing);
}

// Once the source stops or the stream is exhausted, frame time takes over, so pictures that
// outlast the sound still reach their end.
bool VideoPlayer::AudioDrivesClock() const {
    const AudioSource* target = _targetAudio.Lock();
    return _stream && target && target->IsPlaying() && !_stream->Exhausted();
}

void VideoPlayer::OnEnable() {
    // Happens once per player: enabling it again after OnDisable() does not resume playback.
    if (playOnAwake && !_playedOnAwake) {
        _playedOnAwake = true;
        Play();
    }
}

void VideoPlayer::OnDisable() {
    Pause();
}

void VideoPlayer::OnDestroy() {
    ReleaseDecoder();
}

void VideoPlayer::Update() {
    if (!_decoder || _failed) return;
    if (!_prepared) {
        switch (_decoder->GetState()) {
            case detail::VideoDecoder::State::Opening:
                return;
            case detail::VideoDecoder::State::Failed: {
                // The failed decoder is kept, so the error is reported once and Prepare() does
                // nothing until Stop() drops it.
                _failed = true;
                _playWhenPrepared = false;
                const std::string message =
                    "VideoPlayer: cannot play " + _url + ": " + _decoder->Error();
                Debug::LogError(message);
                errorReceived.Invoke(this, message);
                return;
            }
            case detail::VideoDecoder::State::Ready:
                FinishPreparing();
                return;
        }
    }
    // max() keeps the clock from stepping back when sound takes over: at 1.20 with the stream at
    // 1.18, it stays at 1.20.
    if (_playing) {
        // Sound cannot wait for pictures, so pictures follow the sound.
        _clock = AudioDrivesClock() ? std::max(_clock, _stream->Clock())
                                    : _clock + engine::Time::DeltaTime();
    }
    Present();
    // Finished() turns true as soon as the last frame is taken, so that frame is still given its
    // full time: shown at 9.96 with 0.04 per frame, the end comes at 10.0.
    if (_playing && !_loopNotified && _decoder->Finished() &&
        _clock >= _shownPts + _frameSeconds - 1e-6) {
        if (isLooping) {
            _decoder->Seek(0.0);
            _clock = 0.0;
        } else {
            _loopNotified = true;
            _playing = false;
            SetFlowing(false);
        }
        loopPointReached.Invoke(this);
    }
}

void VideoPlayer::FinishPreparing() {
    _prepared = true;
    const detail::VideoInfo info = _decoder->Info();
    _length = info.duration;
    _frameSeconds = 1.0 / info.frameRate;
    if (!_texture || _texture.Width() != info.width || _texture.Height() != info.height) {
        _texture = Texture2D::Blank(info.width, info.height);
    }
    // The first picture is shown as soon as the player is prepared.
    if (auto first = _decoder->FrontPts()) _clock = *first;
    Present();
    prepareCompleted.Invoke(this);
    if (_playWhenPrepared) {
        _playWhenPrepared = false;
        StartClock();
    }
}

// Late frames are skipped, not shown in turn. With the clock at 0.10 and frames at 0.04, 0.08 and
// 0.12, the first two are popped, 0.04 is recycled unseen and 0.08 is shown. When nothing is due
// the texture keeps its picture.
void VideoPlayer::Present() {
    detail::VideoFrame due;
    bool found = false;
    for (auto pts = _decoder->FrontPts(); pts && *pts <= _clock + 1e-6;
         pts = _decoder->FrontPts()) {
        if (found) _decoder->Recycle(std::move(due.rgba));
        found = _decoder->PopFront(due);
    }
    if (!found) return;
    _texture.SetPixels(due.rgba);
    _decoder->Recycle(std::move(due.rgba));
    _frame = due.index;
    _shownPts = due.pts;
}

}  // namespace engine
