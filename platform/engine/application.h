#pragma once
// What the system asks of the device and the running build. The desktop
// device profile decides which phone platform the app behaves as.
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, Other };

class Application {
  public:
    static RuntimePlatform Platform();
    static void SetPlatform(RuntimePlatform platform);

    // From the build's settings.
    static std::string Version();
    static std::string Identifier();

    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);  // -1: the platform's default

    // Writable folder that survives restarts, and the read-only assets folder.
    static std::filesystem::path PersistentDataPath();
    static std::filesystem::path StreamingAssetsPath();
    static void SetPersistentDataPath(std::filesystem::path path);
    static void SetStreamingAssetsPath(std::filesystem::path path);

    // Hands an address to the system; on the desktop it is recorded and logged.
    static void OpenUrl(const std::string& url);
    static std::vector<std::string> OpenedUrls();
    static void ClearOpenedUrls();

    static bool IsEditor();
    static void SetEditor(bool editor);
};

}  // namespace engine
