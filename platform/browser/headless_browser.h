#pragma once
// Headless Chromium driven over its DevTools protocol on a pipe (no socket, no
// port): one page to navigate, script, click and photograph, for the tests of
// the link's web page and the demo's picture of it.
//
//     HeadlessBrowser browser;
//     ASSERT_TRUE(browser.Open(url)) << browser.Error();
//     browser.Evaluate("document.title");            // a value, or null on failure
//     browser.Click({200, 300});
//     browser.Screenshot(path);
#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace browser {

class HeadlessBrowser {
  public:
    // The browser on PATH (chromium), or the one named in QUILLORA_CHROMIUM.
    HeadlessBrowser(int width = 800, int height = 1000);
    ~HeadlessBrowser();
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    bool Running() const { return _pid > 0; }
    const std::string& Error() const { return _error; }

    // Loads `url` and waits for its load event.
    bool Open(const std::string& url);
    // The value of a script expression; a promise is awaited. Null when the
    // script threw or the browser is gone (see Error()).
    nlohmann::json Evaluate(const std::string& expression);
    // A press and release of the left button at page coordinates.
    bool Click(double x, double y);
    bool Screenshot(const std::filesystem::path& png);

  private:
    nlohmann::json Call(const std::string& method, nlohmann::json params = nlohmann::json::object(),
                        bool onPage = true);
    bool WaitForEvent(const std::string& method);
    nlohmann::json Read();
    bool Write(const nlohmann::json& message);

    std::filesystem::path _profile;  // made for this browser, removed with it
    pid_t _pid = -1;
    int _toBrowser = -1;
    int _fromBrowser = -1;
    int _nextId = 1;
    std::string _session;
    std::string _buffer;
    std::string _error;
};

}  // namespace browser
