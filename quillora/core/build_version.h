#pragma once
// The version test that decides whether this build can show an album record;
// the cloud data layer and the application object both ask it.
#include <string>

namespace quillora {

// Whether the running build's version is at least `inputValue`. Both are read
// as plain decimal numbers (digits and one point; a comma counts as the point)
// and compared as 32-bit floats, so "1.10" equals "1.1" and is lower than
// "1.9". Anything else, on either side, gives false.
bool IsBuildVersionAtLeast(const std::string& inputValue);

}  // namespace quillora
