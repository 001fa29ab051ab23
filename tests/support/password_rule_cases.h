#pragma once
// The passwords the account form and the service must judge alike: the form's
// test and the service's test both run this table (texts a JSON body can carry).
#include <string>
#include <vector>

namespace testing_support {

struct PasswordRuleCase {
    std::string password;
    bool longEnough;
};

inline const std::vector<PasswordRuleCase>& PasswordRuleCases() {
    static const std::vector<PasswordRuleCase> cases{
        {"12345", false},
        {"123456", true},
        {"      ", true},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", false},  // 5 accented letters, 10 bytes
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", true},
        {"\xf0\x9f\x98\x80\xf0\x9f\x98\x80"
         "a",
         false},  // two emoji and a letter: 5 units
        {"\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80", true},  // three emoji: 6 units
    };
    return cases;
}

}  // namespace testing_support
