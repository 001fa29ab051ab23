#include "apps/quillora/url_handoff.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "platform/engine/application.h"

extern char** environ;

namespace quillora {
namespace {

bool HasDesktop() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

UrlHandoff::UrlHandoff(std::ostream& out)
    : _out(out), _handed(engine::Application::OpenedUrls().size()) {}

UrlHandoff::~UrlHandoff() {
    // The handlers outlive the app as they would on a phone; only their
    // entries in the process table go.
    for (const pid_t pid : _handlers) ::waitpid(pid, nullptr, WNOHANG);
}

void UrlHandoff::HandOver() {
    const auto urls = engine::Application::OpenedUrls();
    for (; _handed < urls.size(); ++_handed) Open(urls[_handed]);
    ReapHandlers();
}

void UrlHandoff::Open(const std::string& url) {
    // A leading dash would read as an option of the handler.
    if (HasDesktop() && !url.empty() && url[0] != '-') {
        std::string program = "xdg-open";
        std::string address = url;
        char* argv[] = {program.data(), address.data(), nullptr};
        pid_t pid = 0;
        if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0) {
            _handlers.push_back(pid);
            _out << "Opened: " << url << std::endl;
            return;
        }
    }
    _out << "Open this address: " << url << std::endl;
}

void UrlHandoff::ReapHandlers() {
    std::erase_if(_handlers, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace quillora
