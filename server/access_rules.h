#pragma once
// Who may read and write what, for the JSON tree and for stored files:
//   users/<uid>/...   only the signed-in user <uid>;
//   albums/<id>/...   read by anyone (tree only: files are read through their
//                     download tokens), written only by the album's owner; the
//                     first signed-in writer becomes it;
//   everything else   nobody.
#include <string>
#include <vector>

#include "server/album_owners.h"

namespace server {

enum class Access { Read, Write };

class AccessRules {
  public:
    explicit AccessRules(AlbumOwners& owners) : _owners(owners) {}

    // `uid` is "" for a signed-out caller. A permitted write to an album without
    // an owner makes the caller its owner.
    bool MayUseTree(const std::vector<std::string>& keys, const std::string& uid, Access access);
    // Uploads and deletes of a stored file's path.
    bool MayWriteFile(const std::vector<std::string>& keys, const std::string& uid);

  private:
    bool OwnsAlbum(const std::string& albumId, const std::string& uid);

    AlbumOwners& _owners;
};

}  // namespace server
