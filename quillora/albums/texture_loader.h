#pragma once
// The one queue through which screens load textures and download album files.
// Items run strictly one at a time, first in first out, and at most one starts
// per frame, so however many tiles a screen asks for, one file read, download
// or decode is in flight.
//
// Main thread only. Enqueueing returns at once; callbacks run later from the
// loader's routine. A texture handed to a callback belongs to the caller. The
// loader lives in the scene: a scene load drops it with its queue (items still
// waiting or in flight never call back) and the next Instance() makes a new one.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/routine.h"
#include "platform/engine/texture_2d.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

class TextureLoader : public engine::Behaviour {
  public:
    enum class Loader : std::int32_t {
        Local = 0,    // the file at `path`
        Web = 1,      // `url`
        WebSave = 2,  // the file at `path` when it exists, else `url`, saved to `path` as JPEG
        File = 3,     // `url` as raw bytes, saved to `path` unless a file is there
    };

    using TextureCallback = std::function<void(engine::Texture2D texture)>;
    using EmptyCallback = std::function<void()>;

    struct QueueItem {
        Loader loader = Loader::Local;
        std::filesystem::path path;   // a local file
        std::string url;              // a web address (http or https)
        TextureCallback callback;     // texture kinds
        EmptyCallback callbackEmpty;  // File
        EmptyCallback failed;         // File: the download or the save failed (logged)
    };

    // The scene's loader; made on an object named "ATextureLoader" when there
    // is none (or the one there was has been destroyed).
    static TextureLoader* Instance();

    void LoadTextureFromLocal(std::filesystem::path path, TextureCallback callback);
    void LoadTextureFromWebSave(std::string url, std::filesystem::path path,
                                TextureCallback callback);
    // `failed`, if given, runs instead of `callback` when the file could not be
    // fetched or saved, so a caller waiting for the file can try again.
    void LoadFileAndSave(std::string url, std::filesystem::path path, EmptyCallback callback,
                         EmptyCallback failed = {});

  protected:
    void Awake() override;
    void Update() override;

  private:
    struct ReadyAgain;

    void Enqueue(QueueItem item);
    engine::Routine LoadTexture(QueueItem item);
    engine::Routine LoadFile(QueueItem item);

    static engine::WeakRef<TextureLoader> _instance;
    std::deque<QueueItem> _queue;
    bool _isReady = true;  // false while an item is being processed
};

}  // namespace quillora
