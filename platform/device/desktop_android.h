#pragma once
// What an Android phone with our gallery plug-in offers the app through the
// Java bridge, answered on the desktop over DesktopGallery:
//
// - the media store's image and video tables
//   ("android.provider.MediaStore$Images$Media", "...$Video$Media";
//   EXTERNAL_CONTENT_URI over the gallery folder's photos or videos,
//   INTERNAL_CONTENT_URI empty), queried with the activity's "managedQuery"
//   and read through a cursor (columns "_data", "_ID" and "date_added",
//   seconds);
// - the engine's current activity, the static field "currentActivity" of
//   kEngineActivityClass;
// - the plug-in's static methods, each answering its receiver exactly once,
//   on the calling thread, also when the work failed:
//   "MakeThumbnail"(activity, source, output, id, receiver) writes a 256 x 256
//   JPEG and calls the receiver's "OnReceivedThumbnailCallback";
//   "MakeImage"(activity, source, output, id, width, height, receiver), the
//   same at a size of the caller's;
//   "GetVideoProperties"(activity, path) answers "width>height>seconds>rotation"
//   ("" when the file is no video);
//   "TrimVideo"(activity, source, output, receiver) writes the page video
//   (video_trim.h), calling "OnTrimProgress"(0..100) and then "OnTrimEnd"
//   with "" or the reason it failed.
namespace device {

inline constexpr const char* kGalleryPluginClass =
    "com.qorvant.AGalleryPlugin.AndroidGalleryPlugin";
inline constexpr const char* kGalleryReceiverInterface =
    "com.qorvant.AGalleryPlugin.AndroidGalleryReceiver";
inline constexpr const char* kTrimReceiverInterface =
    "com.qorvant.AGalleryPlugin.AndroidTrimReceiver";
inline constexpr const char* kMediaStoreImagesClass = "android.provider.MediaStore$Images$Media";
inline constexpr const char* kMediaStoreVideoClass = "android.provider.MediaStore$Video$Media";
inline constexpr const char* kEngineActivityClass = "platform.engine.EngineActivity";
inline constexpr int kAndroidThumbnailSize = 256;

// Defines the classes and attaches the calling thread (the main thread).
void InstallDesktopAndroid();

}  // namespace device
