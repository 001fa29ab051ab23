#pragma once
// Archives for tests, built with libzip's writer: entries in the order given,
// a folder where an entry has no data. Header only: it needs libzip, which a
// test executable that includes it links itself.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_text.h"

namespace testing_support {

struct ZipItem {
    std::string name;
    std::optional<std::string> data;  // none for a folder
};

// Writes the archive to `file`.
inline void WriteZip(const std::filesystem::path& file, const std::vector<ZipItem>& items) {
    int code = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr) << "libzip error " << code;
    for (const ZipItem& item : items) {
        if (!item.data) {
            ASSERT_GE(zip_dir_add(zip, item.name.c_str(), ZIP_FL_ENC_UTF_8), 0) << item.name;
            continue;
        }
        zip_source_t* source = zip_source_buffer(zip, item.data->data(), item.data->size(), 0);
        ASSERT_GE(zip_file_add(zip, item.name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << item.name;
    }
    ASSERT_EQ(zip_close(zip), 0);  // reads the sources, which live until here
}

}  // namespace testing_support
