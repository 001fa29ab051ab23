/*
 * Feeds bytes piece by piece to one OpenSSL context that lives as long as the object; every Add
 * must come before Finish.
 */
#include "server/md5_digest.h"

#include <openssl/evp.h>

namespace server {

Md5Digest::Md5Digest() : _context(EVP_MD_CTX_new()) {
    EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(_context), EVP_md5(), nullptr);
}

Md5Digest::~Md5Digest() {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(_context));
}

void Md5Digest::Add(std::string_view bytes) {
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(_context), bytes.data(), bytes.size());
}

std::string Md5Digest::Finish() {
    // Sized for OpenSSL's largest digest; `size` comes back as 16 for MD5.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(_context), digest, &size);
    return std::string(reinterpret_cast<const char*>(digest), size);
}

}  // namespace server
