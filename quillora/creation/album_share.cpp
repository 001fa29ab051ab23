/*
 * Logs the share under the album's id before the sheet opens, so it is counted even if the user
 * then dismisses the sheet.
 */
#include "quillora/creation/album_share.h"

#include <string>

#include "platform/device/share_sheet.h"
#include "quillora/core/analytics_loger.h"

namespace quillora {

void ShareAlbumLink(const AlbumData& album) {
    AnalyticsLoger::LogShare(AnalyticsLoger::SharingType::book, album.Id());
    device::ShareSheet::Share(std::string(kAlbumInvitationText) + "\n" + album.deeplink,
                              "QuilloraAR");
}

}  // namespace quillora
