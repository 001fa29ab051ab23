#include "platform/engine/preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <variant>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"

namespace engine {
namespace {

using Value = std::variant<int, std::string>;
using Values = std::map<std::string, Value>;

struct State {
    std::mutex mutex;
    std::optional<Values> values;  // empty until first use
    std::filesystem::path file;    // where the loaded values belong
    bool dirty = false;
};

State& TheState() {
    static State state;
    return state;
}

std::string ErrnoText() {
    return std::strerror(errno);
}

std::optional<Value> ReadValue(const nlohmann::json& json) {
    if (json.is_string()) return Value(json.get<std::string>());
    if (json.is_number_unsigned()) {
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
    if (!std::filesystem::exists(file, ec)) return {};
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in) {
        Debug::LogError("Preferences file " + file.string() + " cannot be read; starting empty");
        return {};
    }
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Debug::LogError("Preferences file " + file.string() + " is corrupt; starting empty");
        return {};
    }
    Values values;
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
Values& Loaded(State& state) {
    if (!state.values) {
        state.file = Preferences::FilePath();
        state.values = ReadFile(state.file);
        state.dirty = false;
    }
    return *state.values;
}

std::string ToJsonText(const Values& values) {
    auto json = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        std::visit([&](const auto& v) { json[key] = v; }, value);
    }
    return json.dump(2) + "\n";
}

bool IsValidUtf8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

bool WriteAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// A reader (or a crash) sees either the old file or the new one, never a part.
std::optional<std::string> WriteAtomically(const std::filesystem::path& file,
                                           const std::string& text) {
    std::error_code ec;
    const auto folder = file.parent_path();
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec.message();

    std::string pattern = (folder / (file.filename().string() + ".XXXXXX")).string();
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return ErrnoText();
    bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    std::string error = written ? "" : ErrnoText();
    if (::close(fd) != 0 && written) {
        written = false;
        error = ErrnoText();
    }
    if (written && ::rename(temp.data(), file.c_str()) != 0) {
        written = false;
        error = ErrnoText();
    }
    if (!written) {
        ::unlink(temp.data());
        return error;
    }
    // The rename itself is durable only once the folder is flushed.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return std::nullopt;
}

template <typename T>
T Get(const std::string& key, const T& defaultValue) {
    auto& state = TheState();
    std::lock_guard lock(state.mutex);
    auto& values = Loaded(state);
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : defaultValue;
}

void Set(const std::string& key, Value value) {
    auto& state = TheState();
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

bool Preferences::HasKey(const std::string& key) {
    auto& state = TheState();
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
    auto& state = TheState();
    std::lock_guard lock(state.mutex);
    if (Loaded(state).erase(key) > 0) state.dirty = true;
}

void Preferences::DeleteAll() {
    auto& state = TheState();
    std::lock_guard lock(state.mutex);
    Loaded(state).clear();
    state.dirty = true;
}

bool Preferences::Save() {
    auto& state = TheState();
    std::lock_guard lock(state.mutex);
    if (!state.values || !state.dirty) return true;
    if (auto error = WriteAtomically(state.file, ToJsonText(*state.values))) {
        Debug::LogError("Preferences could not be saved to " + state.file.string() + ": " + *error);
        return false;
    }
    state.dirty = false;
    return true;
}

std::filesystem::path Preferences::FilePath() {
    return Application::PersistentDataPath() / "preferences.json";
}

void Preferences::Unload() {
    auto& state = TheState();
    std::lock_guard lock(state.mutex);
    state.values.reset();
    state.dirty = false;
}

}  // namespace engine
