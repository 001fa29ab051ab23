#pragma once
// Points the app's persistent data folder at a fresh folder for one test and
// starts the preferences over from it, as after a fresh installation.
#include <filesystem>

#include "platform/engine/application.h"
#include "platform/engine/preferences.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

class TempDataPath {
  public:
    TempDataPath() : _previous(engine::Application::PersistentDataPath()) {
        engine::Application::SetPersistentDataPath(_dir.Path());
        engine::Preferences::Unload();
    }
    ~TempDataPath() {
        engine::Preferences::Unload();
        engine::Application::SetPersistentDataPath(_previous);
    }
    TempDataPath(const TempDataPath&) = delete;
    TempDataPath& operator=(const TempDataPath&) = delete;

    const std::filesystem::path& Path() const { return _dir.Path(); }

  private:
    TempDir _dir;
    std::filesystem::path _previous;
};

}  // namespace testing_support
