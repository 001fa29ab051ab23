#pragma once
// The MD5 of a stored file, fed as the bytes arrive, for the "md5Hash" its
// metadata carries (an integrity check for clients, not a security measure).
#include <string>
#include <string_view>

namespace server {

class Md5Digest {
  public:
    Md5Digest();
    ~Md5Digest();
    Md5Digest(const Md5Digest&) = delete;
    Md5Digest& operator=(const Md5Digest&) = delete;

    void Add(std::string_view bytes);
    // The 16 raw bytes; call once.
    std::string Finish();

  private:
    void* _context;
};

}  // namespace server
