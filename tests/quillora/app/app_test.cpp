#include "quillora/app/app.h"

#include <gtest/gtest.h>

#include "platform/engine/settings.h"

namespace quillora {
namespace {

class AppVersionTest : public ::testing::Test {
  protected:
    ~AppVersionTest() override { engine::Settings::Set(_saved); }

    static void SetAppVersion(const std::string& version) {
        auto settings = engine::Settings::Current();
        settings.version = version;
        engine::Settings::Set(settings);
    }

  private:
    engine::Settings _saved = engine::Settings::Current();
};

TEST_F(AppVersionTest, ComparesBothSidesAsPlainDecimalNumbers) {
    const struct {
        std::string app;
        std::string input;
        bool supported;
    } cases[] = {
        {"1.5", "0", true},
        {"1.5", "1.5", true},
        {"1.5", "1,4", true},  // stored by a comma-decimal device
        {"1.5", "1.6", false},
        {"1.5", "", false},
        {"1.5", "abc", false},
        {"1.5", "1.50", true},
        {"1.5", ".5", true},
        {"1.5", "2.", false},
        {"1.5", "1.", true},
        {"1.5", ".", false},
        {"1.5", "1,000", true},  // the comma is a point, not a group separator
        {"1.5", "1.2.3", false},
        {"1.5", "1,2.3", false},
        {"1.5", "+1", false},
        {"1.5", "-1", false},
        {"1.5", " 1", false},
        {"1.5", "1 ", false},
        {"1.5", "1e0", false},
        {"1.5", "0x1", false},
        {"1.5", "inf", false},
        {"1.5", "nan", false},
        {"1.5", "1\xd9\xa1", false},  // a digit of another script
        {"1.5", "1.50000001", true},  // equal as 32-bit floats
        {"1.5", std::string(60, '9'), false},
        {"1.5", "0." + std::string(60, '0') + "1", true},
        {"1.9", "1.10", true},  // decimal numbers, not version components
        {"1.10", "1.9", false},
        {"1.10", "1.1", true},
        {"2", "1.99", true},
        {"1,5", "1.5", true},
        {"1.2.3", "0", false},  // a three-part build version supports nothing
        {"", "0", false},
        {"v1.5", "0", false},
    };
    for (const auto& c : cases) {
        SetAppVersion(c.app);
        EXPECT_EQ(App::IsAppVersionBiggerEqual(c.input), c.supported)
            << "app " << c.app << ", input \"" << c.input << "\"";
    }
}

}  // namespace
}  // namespace quillora
