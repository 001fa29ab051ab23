#pragma once
// argon2id password hashing. Each hash takes libsodium's interactive cost (64 MiB),
// so only a few run at once; the rest wait their turn instead of exhausting memory.
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>

namespace server {

class PasswordHasher {
  public:
    std::optional<std::string> Hash(std::string_view password);
    bool Verify(const std::string& hash, std::string_view password);

  private:
    std::counting_semaphore<4> _slots{4};
};

}  // namespace server
