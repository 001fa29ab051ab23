/*
 * Each SaverVar is turned into a preference key, under which flags are kept as integers and the
 * rest as strings.
 */
#include "quillora/core/local_saver.h"

#include "platform/engine/preferences.h"

namespace quillora {
namespace {

using SaverVar = LocalSaver::SaverVar;

// The preference key is the member's name.
std::string Key(SaverVar varTemp) {
    // These strings are the stored keys: after renaming one, earlier values are no longer found,
    // so a flag reads true again and Deeplink reads empty.
    switch (varTemp) {
        case SaverVar::FirstStart:
            return "FirstStart";
        case SaverVar::Tutorial:
            return "Tutorial";
        case SaverVar::Deeplink:
            return "Deeplink";
    }
    // A value outside the enumeration has no name; its number stands in.
    return std::to_string(static_cast<std::int32_t>(varTemp));
}

}  // namespace

bool LocalSaver::GetBool(SaverVar varTemp) {
    if (varTemp != SaverVar::FirstStart && varTemp != SaverVar::Tutorial) return false;
    // The default of 1 makes a missing flag true; a stored value counts as true only when it is
    // exactly 1.
    return engine::Preferences::GetInt(Key(varTemp), 1) == 1;
}

bool LocalSaver::SetBool(SaverVar varTemp, bool value) {
    engine::Preferences::SetInt(Key(varTemp), value ? 1 : 0);
    engine::Preferences::Save();
    return false;
}

std::string LocalSaver::GetString(SaverVar varTemp) {
    return engine::Preferences::GetString(Key(varTemp), "");
}

void LocalSaver::SetString(SaverVar varTemp, const std::string& value) {
    engine::Preferences::SetString(Key(varTemp), value);
    engine::Preferences::Save();
}

}  // namespace quillora
