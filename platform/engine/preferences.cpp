/*
 * Holds the preferences in one process-wide map that is read from the file on first access.
 * Getters and setters lock the store, go through Loaded and then work on the map; changes only set
 * the dirty flag. Save writes the whole map back to the path remembered at load time, and Unload
 * forgets the map so that the next access determines the path and reads again.
 */
#include "platform/engine/preferences.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <sstream>
#include <variant>

#include "platform/engine/application.h"
#include "platform/engine/atomic_file.h"
#include "platform/engine/debug.h"
#include "platform/engine/utf8.h"

namespace engine {
namespace {

using Value = std::variant<int, std::string>;
using Values = std::map<std::string, Value>;

struct Store {
    std::mutex mutex;
    // No value means the file was not read yet; an empty map means it was read, or cleared, and
    // holds nothing.
    std::optional<Values> values;  // empty until first use
    std::filesystem::path file;    // where the loaded values belong
    bool dirty = false;
};

Store& TheStore() {
    static Store state;
    return state;
}

// Gives nothing for values the store cannot hold: fractions, booleans, null, arrays, objects and
// integers outside the range of int.
std::optional<Value> ReadValue(const nlohmann::json& json) {
    if (json.is_string()) return Value(json.get<std::string>());
    if (json.is_number_unsigned()) {
        // Compared in 64 bits before narrowing, so 2147483648 is rejected instead of wrapping to a
        // negative number. The parser stores non-negative integers as unsigned, so the signed
        // branch below only has to check the lower bound.
        if (json.get<std::uint64_t>() <= std::numeric_limits<int>::max())
            return Value(json.get<int>());
    } else if (json.is_number_integer()) {
        auto number = json.get<std::int64_t>();
        if (number >= std::numeric_limits<int>::min()) return Value(static_cast<int>(number));
    }
    return std::nullopt;
}

Values ReadFile(const std::filesystem::path& file) {
    std::error_code ec;
    // A missing file is normal before the first save, so it gives an empty map without a log
    // entry.
    if (!std::filesystem::exists(file, ec)) return {};
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in) {
        Debug::LogError("Preferences file " + file.string() + " cannot be read; starting empty");
        return {};
    }
    // The last argument turns parse exceptions off; bad input comes back as a discarded value. An
    // empty file also ends up here and counts as corrupt.
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Debug::LogError("Preferences file " + file.string() + " is corrupt; starting empty");
        return {};
    }
    Values values;
    // One unusable entry does not cost the others. It is absent from the map, so the next Save
    // that writes also removes it from the file.
    for (const auto& [key, item] : json.items()) {
        if (auto value = ReadValue(item)) {
            values.emplace(key, std::move(*value));
        } else {
            Debug::LogWarning("Preferences file " + file.string() + ": ignored \"" + key +
                              "\", not an integer or a text");
        }
    }
    return values;
}

// Callers hold the state's mutex.
Values& Loaded(Store& state) {
    if (!state.values) {
        // The path is fixed together with the values: if the data folder changes later, Save still
        // writes these values to the folder they came from until Unload is called.
        state.file = Preferences::FilePath();
        state.values = ReadFile(state.file);
        state.dirty = false;
    }
    return *state.values;
}

// The dump throws on text that is not valid UTF-8, which is why SetInt and SetString check before
// storing.
std::string ToJsonText(const Values& values) {
    auto json = nlohmann::json::object();
    for (const auto& entry : values) {
        std::visit([&](const auto& v) { json[entry.first] = v; }, entry.second);
    }
    return json.dump(2) + "\n";
}

// The data folder does not exist yet on a fresh installation.
std::optional<std::string> WriteAtomically(const std::filesystem::path& file,
                                           const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return ec.message();
    return WriteFileAtomically(
        file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Kinds are not converted: a key holding the text "5" gives GetInt its default. The result is
// copied while the lock is held.
template <typename T>
T Get(const std::string& key, const T& defaultValue) {
    auto& state = TheStore();
    std::lock_guard lock(state.mutex);
    auto& values = Loaded(state);
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : defaultValue;
}

// Marks the store dirty even when the new value equals the old one.
void Set(const std::string& key, Value value) {
    auto& state = TheStore();
    std::lock_guard lock(state.mutex);
    Loaded(state)[key] = std::move(value);
    state.dirty = true;
}

}  // namespace

int Preferences::GetInt(const std::string& key, int defaultValue) {
    return Get<int>(key, defaultValue);
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
    return Get<std::string>(key, defaultValue);
}

// True for either kind of value, so GetInt can still return its default for a key that exists.
bool Preferences::HasKey(const std::string& key) {
    auto& state = TheStore();
    std::lock_guard lock(state.mutex);
    return Loaded(state).contains(key);
}

void Preferences::SetInt(const std::string& key, int value) {
    if (!IsValidUtf8(key)) {
        Debug::LogError("Preferences: a key that is not valid UTF-8 was not stored");
        return;
    }
    Set(key, value);
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    if (!IsValidUtf8(key) || !IsValidUtf8(value)) {
        Debug::LogError("Preferences: a key or text that is not valid UTF-8 was not stored");
        return;
    }
    Set(key, value);
}

void Preferences::DeleteKey(const std::string& key) {
    auto& state = TheStore();
    std::lock_guard lock(state.mutex);
    // Deleting a key that is not there leaves the store unchanged and causes no write.
    if (Loaded(state).erase(key) > 0) state.dirty = true;
}

void Preferences::DeleteAll() {
    auto& state = TheStore();
    std::lock_guard lock(state.mutex);
    // Loading first sets the file path and makes the map exist, both of which Save needs to write
    // the emptied state.
    Loaded(state).clear();
    state.dirty = true;
}

bool Preferences::Save() {
    auto& state = TheStore();
    std::lock_guard lock(state.mutex);
    // Nothing loaded means nothing changed, because each change loads first. The lock is held
    // through the write, so no change can slip in between building the text and clearing the flag.
    if (!state.values || !state.dirty) return true;
    if (auto error = WriteAtomically(state.file, ToJsonText(*state.values))) {
        Debug::LogError("Preferences could not be saved to " + state.file.string() + ": " + *error);
        // The dirty flag stays set, so a later Save tries again.
        return false;
    }
    state.dirty = false;
    return true;
}

std::filesystem::path Preferences::FilePath() {
    return Application::PersistentDataPath() / "preferences.json";
}

void Preferences::Unload() {
    auto& state = TheStore();
    std::lock_guard lock(state.mutex);
    // Reset rather than cleared: an empty map would count as loaded and the file would not be read
    // again.
    state.values.reset();
    state.dirty = false;
}

}  // namespace engine
