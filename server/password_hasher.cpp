#include "server/password_hasher.h"

#include <sodium.h>

namespace server {
namespace {

class SlotGuard {
  public:
    explicit SlotGuard(std::counting_semaphore<4>& slots) : _slots(slots) { _slots.acquire(); }
    ~SlotGuard() { _slots.release(); }
    SlotGuard(const SlotGuard&) = delete;
    SlotGuard& operator=(const SlotGuard&) = delete;

  private:
    std::counting_semaphore<4>& _slots;
};

}  // namespace

std::optional<std::string> PasswordHasher::Hash(std::string_view password) {
    SlotGuard slot(_slots);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return std::string(hash);
}

bool PasswordHasher::Verify(const std::string& hash, std::string_view password) {
    if (hash.empty()) return false;
    SlotGuard slot(_slots);
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace server
