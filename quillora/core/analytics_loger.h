#pragma once
// The app's usage events: sign-up, sign-in, sharing and book creation. Each
// writes one log line and hands one event to the analytics service, which
// sends it in the background.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/analytics.h"

namespace quillora {

class AnalyticsLoger {
  public:
    enum class SharingType : std::int32_t { book = 0, video = 1 };

    static void LogSingUp(const std::string& methodName);
    static void LogLogin(const std::string& methodName);
    static void LogShare(SharingType sharingType, const std::string& bookId);
    static void LogBookCreated(const std::string& bookId);
    static void LogEvent(const std::string& eventName,
                         const std::vector<backend::Parameter>& parameters);
};

}  // namespace quillora
