#pragma once
// The device's key-value preferences: integers and texts under text keys,
// kept in memory and written to "preferences.json" in the persistent data
// folder only by an explicit Save. The file is read on first use; a corrupt
// file is logged and read as empty. Meant for the main thread; the state is
// guarded anyway so that a stray call from elsewhere cannot race.
#include <filesystem>
#include <string>

namespace engine {

class Preferences {
  public:
    // A missing key, or one holding the other kind of value, gives the default.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);

    // A key holds one value: setting an integer over a text replaces it.
    static void SetInt(const std::string& key, int value);
    // Texts and keys must be valid UTF-8 (the file is JSON); others are refused and logged.
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes the values atomically (temporary file in the same folder, flushed
    // to disk, renamed over the old one). Returns false, logs the error and
    // keeps the unsaved changes when the file cannot be written; true when
    // written or nothing changed since the last save.
    static bool Save();

    // The file the preferences live in, in the current persistent data folder.
    static std::filesystem::path FilePath();

    // Drops the in-memory values, saved or not; the next use reads the file
    // of the current persistent data folder again. A restart, for tests and
    // for switching the data folder.
    static void Unload();
};

}  // namespace engine
