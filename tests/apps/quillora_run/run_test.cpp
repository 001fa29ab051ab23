// The executable as a person starts it: headless and in a window on a
// virtual X display, with links handed over by `quillora open`.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "apps/quillora/await_task.h"
#include "apps/quillora/demo_album_seed.h"
#include "apps/quillora/embedded_backend.h"
#include "apps/quillora/run_command.h"
#include "platform/backend/auth.h"
#include "platform/backend/rest/rest_services.h"
#include "platform/engine/application.h"
#include "platform/engine/image_codec.h"
#include "platform/engine/preferences.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/screen.h"
#include "platform/engine/settings.h"
#include "quillora/core/local_saver.h"
#include "scenes/main_scene.h"
#include "scenes/scene_lookup.h"
#include "tests/apps/quillora_run/x_display.h"
#include "tests/support/patience.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_scene.h"

extern char** environ;

namespace quillora {
namespace {

namespace fs = std::filesystem;

// A safety net against a hung child only; every wait ends on its line.
constexpr int kPatienceMs =
    static_cast<int>(std::chrono::milliseconds(testing_support::Patience).count());

// A child process whose output (stdout and stderr) is read line by line.
class Child {
  public:
    Child(std::vector<std::string> argv, const std::vector<std::string>& env) {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
        std::vector<char*> args;
        for (auto& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);
        std::vector<std::string> envCopy = env;
        std::vector<char*> envp;
        for (auto& e : envCopy) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (::posix_spawnp(&_pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
            _pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        _out = pipeFds[0];
    }
    ~Child() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) ::close(_out);
    }

    bool Started() const { return _pid > 0; }
    const std::string& Output() const { return _seen; }

    // The next line of output; nothing once it ended, or when the child is
    // silent for `patienceMs`.
    std::optional<std::string> NextLine(int patienceMs = kPatienceMs) {
        std::size_t end;
        while ((end = _pending.find('\n')) == std::string::npos) {
            if (!ReadSome(patienceMs)) return std::nullopt;
        }
        std::string line = _pending.substr(0, end);
        _pending.erase(0, end + 1);
        return line;
    }
    // Reads until a line holds `text` and returns it; nothing when the output
    // ended first or paused for `patienceMs`.
    std::optional<std::string> WaitForLine(const std::string& text, int patienceMs = kPatienceMs) {
        while (auto line = NextLine(patienceMs)) {
            if (line->find(text) != std::string::npos) return line;
        }
        return std::nullopt;
    }

    // Signals it and returns its exit status, reading the rest of its output.
    int Stop(int signal = SIGTERM) {
        ::kill(_pid, signal);
        return Wait();
    }
    int Wait() {
        while (ReadSome()) {
        }
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

  private:
    bool ReadSome(int patienceMs = kPatienceMs) {
        pollfd watched{_out, POLLIN, 0};
        if (::poll(&watched, 1, patienceMs) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(_out, buffer, sizeof(buffer));
        if (n <= 0) return false;
        _pending.append(buffer, static_cast<std::size_t>(n));
        _seen.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t _pid = -1;
    int _out = -1;
    std::string _pending;
    std::string _seen;
};

// The window system's libraries (X11, xcb, Xrandr, Mesa's EGL) are not
// instrumented, so under the thread sanitizer their own locking reads as bugs
// without end; a windowed app is checked for leaks only, the headless ones in full.
enum class WindowSystem { None, Uninstrumented };

// This process's environment without a desktop, plus `extra`.
std::vector<std::string> Environment(const std::vector<std::string>& extra = {},
                                     WindowSystem window = WindowSystem::None) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            entry.rfind("LSAN_OPTIONS=", 0) == 0 || entry.rfind("TSAN_OPTIONS=", 0) == 0) {
            continue;
        }
        env.push_back(entry);
    }
    // Read by sanitizer builds only.
    env.push_back(std::string("LSAN_OPTIONS=suppressions=") + CHILD_LSAN_SUPPRESSIONS +
                  ":intercept_tls_get_addr=0");
    env.push_back(window == WindowSystem::None
                      ? std::string("TSAN_OPTIONS=suppressions=") + CHILD_TSAN_SUPPRESSIONS
                      : std::string("TSAN_OPTIONS=report_bugs=0"));
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

const std::string kLink = "https://quillora.app/album?albumid=shared_book";

// Clicks `point` until the app shows `panel`: the book's button shows once its
// files are in, and a click before lands on the bare panel.
bool ClickUntilShown(XDisplay& x, unsigned long window, glm::vec2 point, Child& app,
                     const std::string& panel) {
    const auto deadline = std::chrono::steady_clock::now() + testing_support::Patience;
    while (std::chrono::steady_clock::now() < deadline) {
        x.Click(window, static_cast<int>(point.x), static_cast<int>(point.y));
        if (app.WaitForLine("shown   " + panel, 200)) return true;
    }
    return false;
}

TEST(RunCommandTest, HeadlessAppTakesOurLinksAndRefusesOthers) {
    testing_support::TempDir data;
    const std::string folder = data.Path().string();
    Child app({QUILLORA_BINARY, "run", "--headless", "--data", folder}, Environment());
    ASSERT_TRUE(app.Started());
    ASSERT_TRUE(app.WaitForLine("Links: quillora open LINK --data " + folder)) << app.Output();

    Child open({QUILLORA_BINARY, "open", kLink, "--data", folder}, Environment());
    EXPECT_EQ(open.Wait(), 0) << open.Output();
    EXPECT_NE(open.Output().find("The app on " + folder + " opens " + kLink), std::string::npos);
    EXPECT_TRUE(app.WaitForLine("OnDynamicLinkReceived: url " + kLink)) << app.Output();
    EXPECT_TRUE(app.WaitForLine("OnDynamicLinkReceived: founded albumId: shared_book"));

    Child foreign({QUILLORA_BINARY, "open", "https://evil.test/album?albumid=x", "--data", folder},
                  Environment());
    EXPECT_EQ(foreign.Wait(), 1);
    EXPECT_NE(foreign.Output().find("quillora open: refused: not a link of this app: "
                                    "https://evil.test/album?albumid=x"),
              std::string::npos)
        << foreign.Output();

    // A second app on the same folder would split its links.
    Child second({QUILLORA_BINARY, "run", "--headless", "--data", folder}, Environment());
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_NE(second.Output().find("an app already runs on " + folder), std::string::npos);

    EXPECT_EQ(app.Stop(), 0);
    EXPECT_NE(app.Output().find("Quillora ended"), std::string::npos);
    EXPECT_EQ(app.Output().find("evil.test"), std::string::npos)
        << "a refused link reached the app";
}

TEST(RunCommandTest, OpenStartsTheAppWithTheLinkWhenNoneRuns) {
    testing_support::TempDir data;
    const std::string folder = data.Path().string();
    Child open({QUILLORA_BINARY, "open", kLink, "--data", folder}, Environment());
    ASSERT_TRUE(open.WaitForLine("No app runs on " + folder + "; starting one with the link"));
    EXPECT_TRUE(open.WaitForLine("Quillora on android (headless)"));
    EXPECT_TRUE(open.WaitForLine("OnDynamicLinkReceived: url " + kLink)) << open.Output();
    EXPECT_EQ(open.Stop(), 0);
}

// An X server of its own for the test's windows.
class VirtualDisplay {
  public:
    VirtualDisplay()
        // Room for the phone's window turned either way from where it opened.
        : _xvfb({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "2048x2048x24"},
                Environment()) {
        // Its warnings share the pipe (a shared /tmp/.X11-unix of another owner
        // is one); the display's number is the line of digits.
        while (auto line = _xvfb.NextLine()) {
            if (!line->empty() && line->find_first_not_of("0123456789") == std::string::npos) {
                _name = ":" + *line;
                break;
            }
        }
    }
    // Empty when it did not start.
    const std::string& Name() const { return _name; }
    const std::string& Output() const { return _xvfb.Output(); }

  private:
    Child _xvfb;
    std::string _name;
};

// Where a control of the scene is on a phone's panel, origin top-left.
glm::vec2 ControlOnPanel(const std::string& path, const PhonePanel& panel) {
    testing_support::TestScene scene;
    engine::Screen::SetPanel(panel.width, panel.height, panel.dpi);
    scenes::RegisterMainScene();
    engine::SceneManager::LoadScene(scenes::kMainSceneName);
    scene.RunFrames(1);
    const glm::vec2 point = scenes::TapPoint(path);
    engine::Screen::Reset();
    return {point.x, static_cast<float>(panel.height) - point.y};
}

TEST(RunCommandTest, WindowOnAVirtualDisplayTakesAClick) {
    const PhonePanel panel = PanelOf("android");
    const glm::vec2 demoButton = ControlOnPanel("Tutorial/OpenDemo", panel);
    ASSERT_GT(demoButton.x, 0.0f);

    VirtualDisplay xvfb;
    ASSERT_FALSE(xvfb.Name().empty()) << "Xvfb did not start: " << xvfb.Output();
    const std::string display = xvfb.Name();

    testing_support::TempDir data;
    Child app({QUILLORA_BINARY, "run", "--data", data.Path().string()},
              Environment({"DISPLAY=" + display}, WindowSystem::Uninstrumented));
    ASSERT_TRUE(app.WaitForLine("Quillora on android (window)")) << app.Output();
    ASSERT_TRUE(app.WaitForLine("hidden  Splash")) << app.Output();
    EXPECT_NE(app.Output().find("shown   Tutorial"), std::string::npos);

    XDisplay x(display);
    ASSERT_TRUE(x.IsOpen());
    const unsigned long window = x.FindWindow("Quillora");
    ASSERT_NE(window, 0u);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(x.Size(window, width, height));
    EXPECT_EQ(width, panel.width);
    EXPECT_EQ(height, panel.height);
    x.Click(window, static_cast<int>(demoButton.x), static_cast<int>(demoButton.y));
    EXPECT_TRUE(app.WaitForLine("hidden  Tutorial")) << app.Output();
    // The app's own backend holds the demo book from its first start, so the
    // tutorial's button leads to the book in AR.
    EXPECT_NE(app.Output().find("Demo album: seeded albums/demo_album2"), std::string::npos)
        << app.Output();
    ASSERT_TRUE(app.WaitForLine("shown   LoadDeeplink")) << app.Output();
    EXPECT_TRUE(
        ClickUntilShown(x, window, ControlOnPanel("LoadDeeplink/Ready", panel), app, "ARView"))
        << app.Output();
    EXPECT_EQ(app.Stop(), 0) << app.Output();
}

// A viewer who used the app on `data` before: signed in on `endpoints`, the tutorial seen.
void PrepareReturningViewer(const fs::path& data, const backend::Endpoints& endpoints) {
    {
        backend::RestServices viewer(endpoints, data / "device");
        ASSERT_EQ(AwaitTask(viewer.GetAuth()->CreateUserWithEmailAndPasswordAsync(
                      "viewer@example.test", "viewer-secret-1")),
                  "");
    }
    const fs::path before = engine::Application::PersistentDataPath();
    engine::Application::SetPersistentDataPath(data / "device");
    LocalSaver::SetBool(LocalSaver::SaverVar::FirstStart, false);
    LocalSaver::SetBool(LocalSaver::SaverVar::Tutorial, false);
    EXPECT_TRUE(engine::Preferences::Save());
    engine::Preferences::Unload();
    engine::Application::SetPersistentDataPath(before);
}

TEST(RunCommandTest, KeysInTheARScreenCarryTheDeviceAndItsCamera) {
    testing_support::TempDir folder;
    EmbeddedBackend service(folder.Path() / "service", folder.Path() / "service.log");
    ASSERT_EQ(service.Start(), std::nullopt);
    const engine::Settings settings = service.PointedAtThis(engine::Settings::Current());
    const auto endpoints = backend::Endpoints::FromSettings(settings);
    const SeedOutcome seed = SeedDemoAlbum(QUILLORA_SEED_DIR, endpoints);
    ASSERT_EQ(seed.kind, SeedOutcome::Kind::Seeded) << seed.text;
    const fs::path data = folder.Path() / "app";
    PrepareReturningViewer(data, endpoints);
    const fs::path settingsFile = folder.Path() / "settings.json";
    // The key is left out of the settings' text, as a secret; the app needs it all the same.
    auto text = nlohmann::json::parse(settings.ToJsonText());
    text["backend"]["apiKey"] = settings.backend.apiKey;
    std::ofstream(settingsFile) << text.dump();

    const PhonePanel panel = PanelOf("android");
    const glm::vec2 ready = ControlOnPanel("LoadDeeplink/Ready", panel);
    VirtualDisplay xvfb;
    ASSERT_FALSE(xvfb.Name().empty()) << "Xvfb did not start: " << xvfb.Output();
    Child app(
        {QUILLORA_BINARY, "run", "--data", data.string(), "--settings", settingsFile.string()},
        Environment({"DISPLAY=" + xvfb.Name()}, WindowSystem::Uninstrumented));
    ASSERT_TRUE(app.WaitForLine("hidden  Splash")) << app.Output();
    // A tap on the shared link while the app is open.
    Child open({QUILLORA_BINARY, "open", "https://quillora.app/album?albumid=demo_album2", "--data",
                data.string()},
               Environment());
    EXPECT_EQ(open.Wait(), 0) << open.Output();
    ASSERT_TRUE(app.WaitForLine("shown   LoadDeeplink")) << app.Output();

    XDisplay x(xvfb.Name());
    ASSERT_TRUE(x.IsOpen());
    const unsigned long window = x.FindWindow("Quillora");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(ClickUntilShown(x, window, ready, app, "ARView")) << app.Output();

    x.Key(window, "w", true);
    const auto from = app.WaitForLine("Device: moving from");
    ASSERT_TRUE(from) << app.Output();
    x.Key(window, "w", false);
    const auto to = app.WaitForLine("Device: at");
    ASSERT_TRUE(to) << app.Output();
    // A step from the table, looking down at it, then some way towards it.
    EXPECT_EQ(*from,
              "Device: moving from (0.00, 1.45, 1.10) m, heading 0 degrees, pitch -28 degrees");
    glm::vec3 at{0.0f};
    ASSERT_EQ(std::sscanf(to->c_str(), "Device: at (%f, %f, %f)", &at.x, &at.y, &at.z), 3) << *to;
    EXPECT_EQ(glm::vec2(at.x, at.y), glm::vec2(0.0f, 1.45f)) << *to;
    EXPECT_LT(at.z, 1.09f) << *to;

    // A look 200 points to the right turns the view 50 degrees.
    x.RightDrag(window, 300, 200, 500, 200);
    ASSERT_TRUE(app.WaitForLine("Device: moving from")) << app.Output();
    const auto turned = app.WaitForLine("Device: at");
    ASSERT_TRUE(turned) << app.Output();
    EXPECT_NE(turned->find(", heading 50 degrees, pitch -28 degrees"), std::string::npos)
        << *turned;

    // A look at what the steered camera shows.
    const char* tmp = std::getenv("QUILLORA_TEST_TMP");
    const fs::path shots = fs::path(tmp ? tmp : ".") / "quillora_run";
    fs::create_directories(shots);
    std::string error;
    const auto png = engine::EncodePng(x.Capture(window), error);
    ASSERT_FALSE(png.empty()) << error;
    std::ofstream(shots / "ar_steered.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    EXPECT_EQ(app.Stop(), 0) << app.Output();
}

}  // namespace
}  // namespace quillora
