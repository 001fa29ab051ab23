/*
 * Carries a trim's progress and end from the plug-in's threads to the main thread, with one
 * Progress object shared by both routes. The end entry delivers the latest percent, marks the
 * progress ended and then calls the end callback, so progress posts that run later do nothing.
 */
#include "quillora/creation/gallery/a_trim_callback_android.h"

#include "platform/engine/debug.h"
#include "platform/engine/main_thread_queue.h"
#include "quillora/creation/gallery/gallery_plugin_android.h"

namespace quillora {

namespace java = device::java;

ATrimCallbackAndroid::ATrimCallbackAndroid(std::function<void()> end,
                                           std::function<void(int)> progress)
    : JavaProxy("com.qorvant.AGalleryPlugin.AndroidTrimReceiver"),
      _end(std::move(end)),
      _progress(std::make_shared<Progress>()) {
    _progress->callback = std::move(progress);
}

java::JavaValue ATrimCallbackAndroid::Call(const std::string& method, const java::JavaArgs& args) {
    if (method == "OnTrimProgress") {
        // Only the newest percent is kept: if 10 and 20 arrive before the main thread runs, the
        // first post delivers 20 and the second finds nothing higher.
        _progress->latest = java::Arg<int>(args, 0, "OnTrimProgress");
        engine::MainThreadQueue::Instance().Post([progress = _progress] { progress->Deliver(); });
        return {};
    }
    if (method != "OnTrimEnd") throw java::JavaException("java.lang.NoSuchMethodError: " + method);
    if (_answered.exchange(true)) return {};
    const std::string error = java::Arg<std::string>(args, 0, "OnTrimEnd");
    GalleryPluginAndroid::CallOnMainThread([progress = _progress, end = _end, error] {
        progress->Deliver();
        progress->ended = true;
        if (!error.empty()) engine::Debug::LogError("TrimVideo failed: " + error);
        if (end) end();
    });
    return {};
}

}  // namespace quillora
