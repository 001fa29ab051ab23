#pragma once
// Addresses the app opens (Application::OpenUrl) go to the desktop's handler
// when there is a desktop, and are printed otherwise.
#include <sys/types.h>
#include <ostream>
#include <string>
#include <vector>

namespace quillora {

class UrlHandoff {
  public:
    explicit UrlHandoff(std::ostream& out);
    ~UrlHandoff();
    UrlHandoff(const UrlHandoff&) = delete;
    UrlHandoff& operator=(const UrlHandoff&) = delete;

    // Hands over what the app opened since the last call. Once per frame.
    void HandOver();

  private:
    void Open(const std::string& url);
    void ReapHandlers();

    std::ostream& _out;
    std::size_t _handed = 0;
    std::vector<pid_t> _handlers;
};

}  // namespace quillora
