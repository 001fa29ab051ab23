#pragma once
// The phone the desktop app runs as: Android or iOS, its gallery a folder, and
// on Android the Java side the gallery plug-in is called through. What was in
// force before comes back when it goes; it must outlive the scene.
#include <filesystem>

#include "platform/engine/application.h"

namespace quillora {

class DesktopPhone {
  public:
    DesktopPhone(engine::RuntimePlatform platform, const std::filesystem::path& gallery);
    ~DesktopPhone();
    DesktopPhone(const DesktopPhone&) = delete;
    DesktopPhone& operator=(const DesktopPhone&) = delete;

  private:
    engine::RuntimePlatform _platform;
    std::filesystem::path _gallery;
};

}  // namespace quillora
