#pragma once
// Who may read and write what, for the JSON tree and for stored files:
//   users/<uid>/...   only the signed-in user <uid>;
//   albums/<id>/...   read by anyone (tree only: files are read through their
//                     download tokens), written only by the album's owner; the
//                     first signed-in writer becomes it;
//   everything else   nobody.
// The service enforces them and the scripted backend of the tests enforces the
// same code, so a request the app makes is refused by both or by neither.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace protocol {

enum class Access { Read, Write };

class AccessRules {
  public:
    // Makes `uid` the owner of an album without one; true when `uid` owns it afterwards.
    using ClaimOrOwns = std::function<bool(const std::string& albumId, const std::string& uid)>;

    explicit AccessRules(ClaimOrOwns claimOrOwns) : _claimOrOwns(std::move(claimOrOwns)) {}

    // `uid` is "" for a signed-out caller. A permitted write to an album without
    // an owner makes the caller its owner.
    bool MayUseTree(const std::vector<std::string>& keys, const std::string& uid, Access access);
    // Uploads and deletes of a stored file's path.
    bool MayWriteFile(const std::vector<std::string>& keys, const std::string& uid);

  private:
    bool OwnsAlbum(const std::string& albumId, const std::string& uid);

    ClaimOrOwns _claimOrOwns;
};

}  // namespace protocol
