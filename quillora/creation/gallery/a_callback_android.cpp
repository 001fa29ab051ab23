/*
 * Turns the plug-in's Java call into an entry of GalleryPluginAndroid's execution queue, whose
 * handling runs the callback and frees the plug-in for the next job.
 */
#include "quillora/creation/gallery/a_callback_android.h"

#include "quillora/creation/gallery/gallery_plugin_android.h"

namespace quillora {

ACallbackAndroid::ACallbackAndroid(std::function<void()> callback)
    : JavaProxy("com.qorvant.AGalleryPlugin.AndroidGalleryReceiver"),
      _callback(std::move(callback)) {}

device::java::JavaValue ACallbackAndroid::Call(const std::string& method,
                                               const device::java::JavaArgs&) {
    if (method != "OnReceivedThumbnailCallback") {
        throw device::java::JavaException("java.lang.NoSuchMethodError: " + method);
    }
    // The exchange is atomic: of two threads calling at once, only one reads false and goes on.
    if (_answered.exchange(true)) return {};
    GalleryPluginAndroid::CallOnMainThread([callback = _callback] {
        if (callback) callback();
    });
    return {};
}

}  // namespace quillora
