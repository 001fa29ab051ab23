#pragma once
// A fresh password for an account the demo makes for one run; never printed.
#include <string>

namespace quillora {

std::string RandomSecret();

}  // namespace quillora
