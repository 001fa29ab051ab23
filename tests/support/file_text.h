#pragma once
// A whole file as bytes in a string, and back.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testing_support {

// "" when the file cannot be read.
inline std::string ReadFileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteFileText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace testing_support
