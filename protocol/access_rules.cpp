/*
 * Decides access from a path's first keys, leaving album ownership to the injected callback.
 */
#include "protocol/access_rules.h"

namespace protocol {

bool AccessRules::OwnsAlbum(const std::string& albumId, const std::string& uid) {
    // The empty check comes first, so a signed-out caller cannot claim an album.
    return !uid.empty() && _claimOrOwns(albumId, uid);
}

bool AccessRules::MayUseTree(const std::vector<std::string>& keys, const std::string& uid,
                             Access access) {
    if (keys.size() < 2) return false;
    if (keys[0] == "users") return !uid.empty() && keys[1] == uid;
    // Reads skip OwnsAlbum, so they claim nothing.
    if (keys[0] == "albums") return access == Access::Read || OwnsAlbum(keys[1], uid);
    return false;
}

bool AccessRules::MayWriteFile(const std::vector<std::string>& keys, const std::string& uid) {
    return keys.size() >= 3 && keys[0] == "albums" && OwnsAlbum(keys[1], uid);
}

}  // namespace protocol
