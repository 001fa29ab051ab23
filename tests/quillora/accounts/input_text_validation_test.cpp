#include "quillora/accounts/input_text_validation.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/support/password_rule_cases.h"

namespace quillora {
namespace {

using PasswordScore = InputTextValidation::PasswordScore;

std::string Repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(InputTextValidationTest, EmailAddresses) {
    const struct {
        std::string email;
        bool valid;
    } cases[] = {
        {"user@example.com", true},
        {"First.Last+tag@Mail.Example.COM", true},
        {"o'neil_99@ex-ample.org", true},
        {"USER@EXAMPLE.COM", true},
        // top-level label of 2 to 24 characters
        {"a@b.cd", true},
        {"a@b.c", false},
        {"a@b." + std::string(24, 'x'), true},
        {"a@b." + std::string(25, 'x'), false},
        // domain needs a dot; labels of letters, digits and hyphens
        {"user@localhost", false},
        {"user@ex_ample.com", false},
        {"user@example.com.", false},
        // local part: no two dots in a row, no dot or hyphen just before the "@"
        {"a..b@example.com", false},
        {"a.b.c@example.com", true},
        {"a.@example.com", false},
        {"a-@example.com", false},
        {".a@example.com", false},
        // letters of other scripts in the local part, but first and last must be a-z or 0-9
        {"jöe@example.com", true},
        {"joé@example.com", false},
        {"用户@example.com", false},
        // quoted local part; the closing quote may not be escaped
        {"\"john doe\"@example.com", true},
        {"\"a\\\"@example.com", false},
        // address literal: four groups of one to three digits, no range check
        {"a@[192.168.0.1]", true},
        {"a@[999.999.999.999]", true},
        {"a@[1.2.3]", false},
        {"a@[1234.1.1.1]", false},
        // internationalised domains are judged by their ASCII form
        {"user@bücher.de", true},
        {"user@BÜCHER.DE", true},
        {"user@mail.例え.テスト", true},
        {"user@xn--bcher-kva.de", true},
        {"user@bücher", false},
        // the pattern takes any label length; the ASCII conversion stops at 63
        {"user@" + std::string(63, 'a') + ".com", true},
        {"user@" + std::string(64, 'a') + ".com", false},
        // nothing may follow the domain, and nothing precede the local part
        {"user@example.com\n", false},
        {"user@example.com x", false},
        {" user@example.com", false},
        {std::string("user@example.com\0.evil", 22), false},
        {"no-at-sign.example.com", false},
        {"a@b@example.com", false},
        {"@example.com", false},
        {"user@", false},
        // not UTF-8
        {"user@exa\xffmple.com", false},
        {"us\xc3@example.com", false},
        // blank texts
        {"", false},
        {"   ", false},
        {"\t\r\n", false},
        {"\u3000\u00a0", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InputTextValidation::IsValidEmail(c.email), c.valid) << c.email;
    }
    EXPECT_FALSE(InputTextValidation::IsValidEmail(std::nullopt));
}

TEST(InputTextValidationTest, PathologicalTextsCountAsInvalid) {
    const std::string cases[] = {
        // shaped like addresses, but past the matcher's step bounds or the domain's length
        std::string(10'000, 'a') + "@example.com",
        "a@" + Repeat("ab.", 3'300) + "com",
        '"' + std::string(10'000, 'a') + "\"@example.com",
        Repeat("a.", 5'000) + "a@example.com",
        // heavy backtracking in the domain labels
        "9@" + std::string(10'000, 'a') + "@x.com",
        "9@" + Repeat("a-", 5'000) + "!",
        // a row of "@" before a line break
        std::string(10'000, '@') + "\nx",
        std::string(1'999, '@') + "\nx",
    };
    for (const auto& text : cases) {
        EXPECT_FALSE(InputTextValidation::IsValidEmail(text)) << text.substr(0, 20);
    }
    // The bounds leave room for addresses well past what mail servers accept.
    EXPECT_TRUE(InputTextValidation::IsValidEmail(Repeat("a.", 200) + "a@example.com"));
}

TEST(InputTextValidationTest, DomainMapperGivesTheAtAndTheAsciiDomain) {
    using Match = std::array<std::string_view, 3>;
    EXPECT_EQ(InputTextValidation::DomainMapper(Match{"@bücher.de", "@", "bücher.de"}),
              "@xn--bcher-kva.de");
    EXPECT_EQ(InputTextValidation::DomainMapper(Match{"@mail.x.org", "@", "mail.x.org"}),
              "@mail.x.org");
    EXPECT_EQ(InputTextValidation::DomainMapper(Match{"@-x.org", "@", "-x.org"}), std::nullopt);
    EXPECT_EQ(InputTextValidation::DomainMapper(std::array<std::string_view, 2>{"@x", "@"}),
              std::nullopt);
}

TEST(InputTextValidationTest, PasswordsNeedSixUtf16UnitsAsTheServiceCountsThem) {
    EXPECT_EQ(InputTextValidation::CheckPasswordStrength(""), PasswordScore::Blank);
    for (const auto& c : testing_support::PasswordRuleCases()) {
        EXPECT_EQ(InputTextValidation::CheckPasswordStrength(c.password),
                  c.longEnough ? PasswordScore::VeryStrong : PasswordScore::Blank)
            << c.password;
    }
}

TEST(InputTextValidationTest, ANameIsAnyTextButTheEmptyOne) {
    EXPECT_FALSE(InputTextValidation::IsValidName(""));
    EXPECT_TRUE(InputTextValidation::IsValidName(" "));
    EXPECT_TRUE(InputTextValidation::IsValidName("Ann"));
}

}  // namespace
}  // namespace quillora
