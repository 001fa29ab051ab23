/*
 * Starts a headless Chromium as a child process and talks to it in JSON messages over two pipes.
 * The constructor spawns the process, finds or makes one page and attaches to it; the session id
 * from that step goes into each later message meant for the page. Page operations go through Call,
 * which writes one request and then reads until the reply with the same id turns up. Failures are
 * reported by null or false, with the reason in _error, which a later success does not clear.
 * Calls are strictly one at a time, since they share the id counter and the read buffer.
 */
#include "platform/browser/headless_browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "protocol/base64.h"

extern char** environ;

namespace browser {
namespace {

// Limits one silent wait in Read, not a whole call: whenever bytes arrive the wait starts afresh,
// so a page that keeps sending events can hold a call for longer than a minute.
constexpr int kAnswerPatienceMs = 60'000;

std::filesystem::path MakeProfileFolder() {
    // mkdtemp writes the unique name over the X's in place, so the string must be modifiable and
    // is only used as a path after the call. An empty path means failure, which the constructor
    // checks.
    std::string folder =
        (std::filesystem::temp_directory_path() / "quillora-browser-XXXXXX").string();
    return mkdtemp(folder.data()) ? std::filesystem::path(folder) : std::filesystem::path();
}

std::string BrowserProgram() {
    const char* chosen = std::getenv("QUILLORA_CHROMIUM");
    // A variable that is set but empty counts as unset.
    return chosen && *chosen ? chosen : "chromium";
}

}  // namespace

HeadlessBrowser::HeadlessBrowser(int width, int height) : _profile(MakeProfileFolder()) {
    // A browser that failed to start closes its pipe; writing to it must fail, not kill the caller.
    signal(SIGPIPE, SIG_IGN);
    int in[2];   // test -> browser, the browser's fd 3
    int out[2];  // browser -> test, the browser's fd 4
    if (_profile.empty()) {
        _error = "no folder for the browser's profile";
        return;
    }
    // Close-on-exec keeps the original descriptors out of the browser; only the copies made below
    // as 3 and 4 survive the exec. If the browser inherited our writing end, closing _toBrowser
    // would never look like end of input to it.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        _error = "no pipes";
        return;
    }
    std::vector<std::string> args = {
        BrowserProgram(),
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--hide-scrollbars",
        "--mute-audio",
        "--remote-debugging-pipe",
        "--user-data-dir=" + _profile.string(),
        "--window-size=" + std::to_string(width) + "," + std::to_string(height)};
    // Chromium's sandbox refuses to start as root; users of the project are not.
    if (geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back("about:blank");
    // Spawned, not forked: the caller may run threads (a server) that hold
    // locks a forked child would find taken.
    posix_spawn_file_actions_t actions;
    // The actions run in the child in the order they are added. Descriptor 2 is copied from 1, so
    // 1 must already be /dev/null for both output streams to be silenced.
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 3);
    posix_spawn_file_actions_adddup2(&actions, out[1], 4);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The pointers lead into the strings of args, so args must not change from here until the
    // spawn. The list has to end in a null pointer.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop the browser's ends. While it held a writing end of the answer pipe
    // itself, Read would never see end of file after the browser exits.
    close(in[0]);
    close(out[1]);
    _toBrowser = in[1];
    _fromBrowser = out[0];
    if (_pid < 0) {
        _error = "cannot start " + args[0];
        return;
    }
    // The first exchange shows whether the browser really answers, which a successful spawn alone
    // does not. It goes to the browser as a whole, because there is no page session yet.
    auto targets = Call("Target.getTargets", nlohmann::json::object(), false);
    if (!targets.is_object()) {
        _error = "cannot start " + args[0] + " (" + _error + ")";
        waitpid(_pid, nullptr, 0);
        _pid = -1;
        return;
    }
    std::string page;
    for (const auto& target : targets.value("targetInfos", nlohmann::json::array())) {
        if (target.value("type", "") == "page") page = target.value("targetId", "");
    }
    // A browser that lists no page gets one made, so that the attach below has a target.
    if (page.empty()) {
        auto made = Call("Target.createTarget", {{"url", "about:blank"}}, false);
        if (made.is_object()) page = made.value("targetId", "");
    }
    // With flatten, messages for the page travel over this same pipe and are marked by a top-level
    // sessionId, which is how Call addresses them.
    auto attached = Call("Target.attachToTarget", {{"targetId", page}, {"flatten", true}}, false);
    if (attached.is_object()) _session = attached.value("sessionId", "");
    // A reason left by a failed call is more precise and is kept. The process still belongs to
    // this object, and the destructor ends it.
    if (_session.empty()) {
        if (_error.empty()) _error = "no page in " + args[0];
        return;
    }
    Call("Page.enable");
    Call("Runtime.enable");
}

// The order matters: the browser is told to stop and waited for before its profile is removed, so
// it is no longer writing there. The check on _pid also keeps -1 away from kill, where it would
// mean every process the user may signal. Removal takes an error code, so that nothing is thrown
// from a destructor.
HeadlessBrowser::~HeadlessBrowser() {
    if (_toBrowser >= 0) close(_toBrowser);
    if (_fromBrowser >= 0) close(_fromBrowser);
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
    }
    std::error_code ec;
    if (!_profile.empty()) std::filesystem::remove_all(_profile, ec);
}

bool HeadlessBrowser::Write(const nlohmann::json& message) {
    std::string text = message.dump();
    // A zero byte ends each message. It cannot occur inside one, because JSON text escapes control
    // characters.
    text.push_back('\0');
    std::size_t sent = 0;
    // A pipe may take only part of a long message, so the rest is sent from where the last write
    // stopped.
    while (sent < text.size()) {
        ssize_t n = write(_toBrowser, text.data() + sent, text.size() - sent);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The next message, or null when the browser closed its end.
nlohmann::json HeadlessBrowser::Read() {
    for (;;) {
        // One read can bring several messages or a piece of one, so the remainder stays in _buffer
        // for the next call. With A, zero, B, zero, C buffered, two calls return A and B without
        // touching the pipe, and the third appends to C until its zero arrives.
        auto end = _buffer.find('\0');
        if (end != std::string::npos) {
            auto message = nlohmann::json::parse(_buffer.substr(0, end), nullptr, false);
            _buffer.erase(0, end + 1);
            return message;
        }
        // A browser that stops answering must not hang its caller.
        pollfd ready{_fromBrowser, POLLIN, 0};
        if (poll(&ready, 1, kAnswerPatienceMs) <= 0) return nullptr;
        char chunk[65536];
        ssize_t n = read(_fromBrowser, chunk, sizeof chunk);
        if (n <= 0) return nullptr;
        _buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

nlohmann::json HeadlessBrowser::Call(const std::string& method, nlohmann::json params,
                                     bool onPage) {
    if (_pid <= 0) return nullptr;
    // Ids start at 1, so the 0 that stands in for a missing id below can never match a request. A
    // late reply to a call that was given up has an older id and is passed over in the same way.
    const int id = _nextId++;
    nlohmann::json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (onPage) message["sessionId"] = _session;
    if (!Write(message)) {
        _error = "the browser is gone";
        return nullptr;
    }
    for (;;) {
        auto reply = Read();
        if (reply.is_null()) {
            _error = "the browser is gone";
            return nullptr;
        }
        if (reply.value("id", 0) != id) continue;  // events and other replies
        if (reply.contains("error")) {
            _error = method + ": " + reply["error"].dump();
            return nullptr;
        }
        return reply.value("result", nlohmann::json::object());
    }
}

bool HeadlessBrowser::Open(const std::string& url) {
    // Navigation replies before the page has loaded, hence the second step. The promise also
    // covers a load event that is already past, since no listener would hear it again.
    if (Call("Page.navigate", {{"url", url}}).is_null()) return false;
    // The page's scripts (deferred) have run once the load event is in.
    return !Evaluate(
                "new Promise(r => document.readyState === 'complete' ? r(true) : "
                "addEventListener('load', () => r(true)))")
                .is_null();
}

nlohmann::json HeadlessBrowser::Evaluate(const std::string& expression) {
    // returnByValue asks for the result as JSON instead of a handle to an object inside the page.
    auto result =
        Call("Runtime.evaluate",
             {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}});
    if (result.is_null()) return nullptr;
    // A script that throws still yields a successful reply, so it needs its own check besides the
    // null above. An expression that gives undefined has no value field and comes back as null
    // too.
    if (result.contains("exceptionDetails")) {
        _error = result["exceptionDetails"].dump();
        return nullptr;
    }
    return result["result"].value("value", nlohmann::json());
}

bool HeadlessBrowser::Click(double x, double y) {
    // A click is two events in this order; if the press fails, no release is sent.
    for (const char* type : {"mousePressed", "mouseReleased"}) {
        auto done =
            Call("Input.dispatchMouseEvent",
                 {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"clickCount", 1}});
        if (done.is_null()) return false;
    }
    return true;
}

bool HeadlessBrowser::Screenshot(const std::filesystem::path& png) {
    auto shot = Call("Page.captureScreenshot", {{"format", "png"}});
    // The standard alphabet with padding, spelt the URL-safe way the decoder reads.
    std::string data = shot.is_object() ? shot.value("data", "") : "";
    // For example "+/A=" becomes "-_A".
    std::erase(data, '=');
    for (char& c : data) c = c == '+' ? '-' : c == '/' ? '_' : c;
    auto bytes = protocol::Base64UrlDecode(data);
    if (!bytes) return false;
    std::ofstream file(png, std::ios::binary);
    file.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    return static_cast<bool>(file);
}

}  // namespace browser
