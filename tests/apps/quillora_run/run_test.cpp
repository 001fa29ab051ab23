// The executable as a person starts it: headless and in a window on a
// virtual X display, with links handed over by `quillora open`.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "apps/quillora/run_command.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/screen.h"
#include "scenes/main_scene.h"
#include "scenes/scene_lookup.h"
#include "tests/apps/quillora_run/x_display.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_scene.h"

extern char** environ;

namespace quillora {
namespace {

// A safety net against a hung child only; every wait ends on its line.
constexpr int kPatienceMs = 120'000;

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

    // The next line of output; nothing once it ended.
    std::optional<std::string> NextLine() {
        std::size_t end;
        while ((end = _pending.find('\n')) == std::string::npos) {
            if (!ReadSome()) return std::nullopt;
        }
        std::string line = _pending.substr(0, end);
        _pending.erase(0, end + 1);
        return line;
    }
    // Reads until a line holds `text`; false when the output ended first.
    bool WaitForLine(const std::string& text) {
        while (auto line = NextLine()) {
            if (line->find(text) != std::string::npos) return true;
        }
        return false;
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
    bool ReadSome() {
        pollfd watched{_out, POLLIN, 0};
        if (::poll(&watched, 1, kPatienceMs) <= 0) return false;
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

    Child xvfb({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
               Environment());
    // The display number, written to fd 1, shares the pipe with Xvfb's warnings
    // (a display another server holds is tried and reported first).
    auto number = xvfb.NextLine();
    while (number &&
           (number->empty() || !std::all_of(number->begin(), number->end(),
                                            [](unsigned char c) { return std::isdigit(c); })))
        number = xvfb.NextLine();
    ASSERT_TRUE(number) << "Xvfb did not start: " << xvfb.Output();
    const std::string display = ":" + *number;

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
    EXPECT_EQ(app.Stop(), 0) << app.Output();
}

}  // namespace
}  // namespace quillora
