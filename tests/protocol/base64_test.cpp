#include <gtest/gtest.h>

#include "protocol/base64.h"

namespace protocol {
namespace {

TEST(Base64Test, KnownVectorsInBothAlphabets) {
    struct Case {
        std::string bytes, standard, url;
    };
    const Case cases[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foob", "Zm9vYg==", "Zm9vYg"},
        {"\xfb\xff\xfe", "+//+", "-__-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.bytes), c.standard);
        EXPECT_EQ(Base64UrlEncode(c.bytes), c.url);
        EXPECT_EQ(Base64UrlDecode(c.url), c.bytes);
    }
}

TEST(Base64Test, DecodeRefusesForeignCharactersImpossibleLengthsAndOtherSpellings) {
    // One spelling per byte string, so that a signed token has no twin: no
    // padding, and the bits past the last byte are zero.
    EXPECT_EQ(Base64UrlDecode("Zm9vYg=="), std::nullopt);
    EXPECT_EQ(Base64UrlDecode("Zm9vYg="), std::nullopt);
    EXPECT_EQ(Base64UrlDecode("Zm9v="), std::nullopt);
    EXPECT_EQ(Base64UrlDecode("Zm9vYh"), std::nullopt);
    EXPECT_EQ(Base64UrlDecode("Zm9"), std::nullopt);  // "fo" is "Zm8"

    EXPECT_EQ(Base64UrlDecode("Zm9v+g"), std::nullopt);
    EXPECT_EQ(Base64UrlDecode("Zm9v/g"), std::nullopt);
    EXPECT_EQ(Base64UrlDecode("Zm9vY"), std::nullopt);
    EXPECT_EQ(Base64UrlDecode("Zm 9v"), std::nullopt);
}

}  // namespace
}  // namespace protocol
