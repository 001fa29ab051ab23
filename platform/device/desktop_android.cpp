/*
 * Answers on the desktop the Java calls that gallery code makes on Android, by registering C++
 * objects and functions with the Java bridge under the class names it looks up.
 * InstallDesktopAndroid defines those classes; their static fields hand out the content addresses
 * and the activity. A query passes such an address to the activity's managedQuery, which copies
 * the matching desktop gallery files into a cursor that the caller then walks. The picture and
 * video methods do their work during the call and report to the receiver object passed in the
 * arguments.
 */
#include "platform/device/desktop_android.h"

#include <fmt/format.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/device/desktop_gallery.h"
#include "platform/device/java_bridge.h"
#include "platform/device/picture_file.h"
#include "platform/device/video_trim.h"
#include "platform/engine/video_probe.h"

namespace device {
namespace {

using namespace java;

// A content address as a Java object. ManagedQuery recognises it by this C++ type and reads Text()
// directly, while bridge callers get the same text through toString.
class UriObject : public TableObject {
  public:
    explicit UriObject(std::string text)
        : TableObject("android.net.Uri",
                      {{"toString", [this](const JavaArgs&) { return JavaValue(_text); }}}),
          _text(std::move(text)) {}
    const std::string& Text() const { return _text; }

  private:
    std::string _text;
};

// ManagedQuery compares addresses with these as whole strings. Only the two external ones list
// files; the internal ones give an empty cursor.
const std::string kExternalImages = "content://media/external/images/media";
const std::string kInternalImages = "content://media/internal/images/media";
const std::string kExternalVideo = "content://media/external/video/media";
const std::string kInternalVideo = "content://media/internal/video/media";

// Rows of text; columns named by the query's projection.
class CursorObject : public TableObject {
  public:
    // The methods capture `this` and are built before the members below are set, which works
    // because they read them only when called. Each row must hold one cell per column, in the same
    // order.
    CursorObject(std::vector<std::string> columns, std::vector<std::vector<std::string>> rows)
        : TableObject(
              "android.database.Cursor",
              {{"moveToFirst", [this](const JavaArgs&) { return Move(0); }},
               {"moveToNext", [this](const JavaArgs&) { return Move(_row + 1); }},
               {"getCount",
                [this](const JavaArgs&) { return JavaValue(static_cast<int>(_rows.size())); }},
               {"getColumnIndex",
                [this](const JavaArgs& args) {
                    const auto& name = Arg<std::string>(args, 0, "getColumnIndex");
                    for (std::size_t i = 0; i < _columns.size(); ++i) {
                        if (_columns[i] == name) return JavaValue(static_cast<int>(i));
                    }
                    // An unknown name gives -1, which getString then rejects as out of range.
                    return JavaValue(-1);
                }},
               {"getString",
                [this](const JavaArgs& args) {
                    const int column = Arg<int>(args, 0, "getString");
                    // Also catches a cursor not yet moved to its first row (-1) and one that has
                    // run past its last.
                    if (_row < 0 || _row >= static_cast<int>(_rows.size()) || column < 0 ||
                        column >= static_cast<int>(_columns.size())) {
                        throw JavaException("android.database.CursorIndexOutOfBoundsException");
                    }
                    return JavaValue(_rows[_row][column]);
                }},
               {"close", [](const JavaArgs&) { return JavaValue(); }}}),
          _columns(std::move(columns)),
          _rows(std::move(rows)) {}

  private:
    JavaValue Move(int row) {
        // Stops one past the last row, however often moveToNext is called: with 3 rows the
        // position goes 0, 1, 2, 3 and stays at 3. With no rows, moveToFirst returns false.
        _row = std::min(row, static_cast<int>(_rows.size()));
        return _row < static_cast<int>(_rows.size());
    }

    std::vector<std::string> _columns;
    std::vector<std::vector<std::string>> _rows;
    // Before the first row, so that a first moveToNext lands on row 0.
    int _row = -1;
};

JavaValue ManagedQuery(const JavaArgs& args) {
    // The cast gives null for a null reference or for an object of another type; both are refused
    // below.
    const auto& uri = std::dynamic_pointer_cast<UriObject>(Arg<JavaRef>(args, 0, "managedQuery"));
    const auto& projection = Arg<std::vector<std::string>>(args, 1, "managedQuery");
    if (!uri) throw JavaException("java.lang.IllegalArgumentException: managedQuery uri");
    std::vector<std::vector<std::string>> rows;
    // Other addresses are no error: they skip the listing and leave the cursor without rows.
    if (uri->Text() == kExternalImages || uri->Text() == kExternalVideo) {
        const bool videos = uri->Text() == kExternalVideo;
        for (const GalleryFile& file : DesktopGallery::List()) {
            if (file.isVideo != videos) continue;
            std::vector<std::string> row;
            // Cells follow the projection's order, so an index from getColumnIndex fits the row.
            // An unknown column throws only once a file of the wanted kind is reached.
            for (const std::string& column : projection) {
                if (column == "_data")
                    row.push_back(file.path.string());
                else if (column == "_ID")
                    row.push_back(file.rowId);
                else if (column == "date_added")
                    row.push_back(std::to_string(file.addedSeconds));
                else
                    throw JavaException("java.lang.IllegalArgumentException: column " + column);
            }
            rows.push_back(std::move(row));
        }
    }
    return JavaRef(std::make_shared<CursorObject>(projection, std::move(rows)));
}

// A null receiver is allowed: the work is done all the same and the answer is dropped.
void Answer(const JavaRef& receiver, const std::string& method, JavaArgs args = {}) {
    if (receiver) receiver->Call(method, args);
}

// Serves both MakeThumbnail and MakeImage, so both answer with the same callback, sent without
// arguments before this returns.
JavaValue MakeImage(const std::string& source, const std::string& output, int width, int height,
                    PictureFit fit, const JavaRef& receiver) {
    MakePictureFile(source, output, width, height, fit);
    Answer(receiver, "OnReceivedThumbnailCallback");
    return {};
}

JavaValue GetVideoProperties(const JavaArgs& args) {
    std::string error;
    const auto properties =
        engine::ProbeVideo(Arg<std::string>(args, 1, "GetVideoProperties"), error);
    // A failed probe gives an empty string; the error text is not passed on.
    if (!properties) return std::string();
    // Width, height, seconds and rotation, parted by ">": a 1920 by 1080 video of 12.5 seconds
    // turned by 90 gives "1920>1080>12.500>90".
    return fmt::format("{}>{}>{:.3f}>{}", properties->width, properties->height,
                       properties->durationSeconds, properties->rotation);
}

// Progress reaches the receiver from within the trim; OnTrimEnd follows once, with the text
// TrimVideoFile returned. Like the other plugin methods, it leaves argument 0 unread.
JavaValue TrimVideo(const JavaArgs& args) {
    const auto& receiver = Arg<JavaRef>(args, 3, "TrimVideo");
    const std::string error = TrimVideoFile(
        Arg<std::string>(args, 1, "TrimVideo"), Arg<std::string>(args, 2, "TrimVideo"),
        kPageVideoSeconds, [&](int percent) { Answer(receiver, "OnTrimProgress", {percent}); });
    Answer(receiver, "OnTrimEnd", {error});
    return {};
}

}  // namespace

void InstallDesktopAndroid() {
    AttachCurrentThread();
    DefineClass(kMediaStoreImagesClass,
                {{{"EXTERNAL_CONTENT_URI", JavaRef(std::make_shared<UriObject>(kExternalImages))},
                  {"INTERNAL_CONTENT_URI", JavaRef(std::make_shared<UriObject>(kInternalImages))}},
                 {}});
    DefineClass(kMediaStoreVideoClass,
                {{{"EXTERNAL_CONTENT_URI", JavaRef(std::make_shared<UriObject>(kExternalVideo))},
                  {"INTERNAL_CONTENT_URI", JavaRef(std::make_shared<UriObject>(kInternalVideo))}},
                 {}});
    // One activity object is shared by all readers of currentActivity; managedQuery is the only
    // method given to it here.
    auto activity = std::make_shared<TableObject>(
        "android.app.Activity",
        std::map<std::string, TableObject::Method>{{"managedQuery", ManagedQuery}});
    DefineClass(kEngineActivityClass, {{{"currentActivity", JavaRef(activity)}}, {}});
    DefineClass(kGalleryPluginClass,
                {{},
                 {{"MakeThumbnail",
                   [](const JavaArgs& a) {
                       // Thumbnails are always square and use Fill; the caller chooses neither.
                       // Argument 3 is not read.
                       return MakeImage(Arg<std::string>(a, 1, "MakeThumbnail"),
                                        Arg<std::string>(a, 2, "MakeThumbnail"),
                                        kAndroidThumbnailSize, kAndroidThumbnailSize,
                                        PictureFit::Fill, Arg<JavaRef>(a, 4, "MakeThumbnail"));
                   }},
                  {"MakeImage",
                   [](const JavaArgs& a) {
                       // Here the caller gives width and height (4 and 5) and the fit (6): true
                       // for Inside, false for Fill.
                       return MakeImage(
                           Arg<std::string>(a, 1, "MakeImage"), Arg<std::string>(a, 2, "MakeImage"),
                           Arg<int>(a, 4, "MakeImage"), Arg<int>(a, 5, "MakeImage"),
                           Arg<bool>(a, 6, "MakeImage") ? PictureFit::Inside : PictureFit::Fill,
                           Arg<JavaRef>(a, 7, "MakeImage"));
                   }},
                  {"GetVideoProperties", GetVideoProperties},
                  {"TrimVideo", TrimVideo}}});
}

}  // namespace device
