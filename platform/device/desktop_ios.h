#pragma once
// What an iOS build's native gallery plug-in offers, answered on the desktop
// over DesktopGallery. Listing is synchronous; image and trim jobs run on the
// engine's thread pool and answer by messages to the scene objects the app
// keeps for that, delivered on the main thread:
//
// - "AMediaCallbackiOS": "OnReceivedThumbnailCallback"(asset id) once the file
//   is written, "OnReceivedThumbnailCallbackError"(asset id) when it cannot be
//   made; every job ends with exactly one of the two.
// - "iOSNativeVideoTrim": "OnTrimminVideoProgress"("progress N", N from 0 to
//   100), then "OnTrimminVideoEnd"(the output path) or "OnTrimminVideoError"
//   (the reason).
#include <string>
#include <vector>

#include "platform/device/desktop_gallery.h"
#include "platform/device/picture_file.h"

namespace device::ios {

// {"album": [{"id", "mediaType": "photo" | "video", "duration": seconds,
// "creationDate"}, ...], ...}: albums in the order their folder names first
// occur, items in listing order. A folder name that is not UTF-8 shows with
// U+FFFD in place of each ill-formed byte.
std::string _AGP_GetAlbumsData();
// The same for `files`, the gallery's listing.
std::string AlbumsData(const std::vector<GalleryFile>& files);
// Fills `width` x `height`, as a photo library's "aspect fill" request does.
void _AGP_MakeImage(const std::string& saveFilePath, const std::string& id, int width, int height,
                    PictureFit fit);
void _AGP_TrimVideo(const std::string& assetId, const std::string& saveVideoPath);

}  // namespace device::ios
