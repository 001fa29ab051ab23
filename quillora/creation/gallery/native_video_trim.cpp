/*
 * Sends a trim request to the back-end of the running platform. On iOS the asset id goes straight
 * to the native trimmer; on Android the id is first looked up in the last gallery listing, and the
 * item found joins the plug-in's job queue.
 */
#include "quillora/creation/gallery/native_video_trim.h"

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "quillora/creation/gallery/gallery_plugin_android.h"
#include "quillora/creation/gallery/ios_native_video_trim.h"

namespace quillora {

void NativeVideoTrim::TrimVideo(const std::string& assetId, const std::string& saveVideoPath,
                                std::function<void()> endCallBack,
                                std::function<void(int)> progressCallBack) {
    switch (engine::Application::Platform()) {
        case engine::RuntimePlatform::IPhonePlayer:
            iOSNativeVideoTrim::TrimVideoNative(assetId, saveVideoPath, std::move(endCallBack),
                                                std::move(progressCallBack));
            break;
        case engine::RuntimePlatform::Android:
            // Our plug-in trims on Android too; without it the page maker
            // would wait for ever on every video page.
            if (auto asset = GalleryPluginAndroid::FindListed(assetId)) {
                // The callbacks are moved, so they are empty here afterwards; the end callback
                // comes before the progress one.
                GalleryPluginAndroid::AddTrimVideo(asset, saveVideoPath, std::move(endCallBack),
                                                   std::move(progressCallBack));
            } else {
                engine::Debug::LogError("TrimVideo: no gallery video " + assetId);
                // Runs before TrimVideo returns and with no file written, so a caller must set up
                // its waiting state before calling.
                if (endCallBack) endCallBack();
            }
            break;
        case engine::RuntimePlatform::Other:
            break;
    }
}

}  // namespace quillora
