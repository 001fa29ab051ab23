/*
 * Each specific method writes its log line, packs its values as string parameters and goes through
 * LogEvent. LogEvent asks for the analytics instance on each call and, if there is none, logs an
 * error and drops the event. Nothing is queued for later, so events logged before the backend is
 * set up are not sent afterwards.
 */
#include "quillora/core/analytics_loger.h"

#include <fmt/format.h>

#include "platform/engine/debug.h"

namespace quillora {
namespace {

using backend::Analytics;

// These strings are sent as the content type of a share, so changing one changes the reported
// values. A cast value of 7 would be reported as "7".
std::string Name(AnalyticsLoger::SharingType sharingType) {
    switch (sharingType) {
        case AnalyticsLoger::SharingType::book:
            return "book";
        case AnalyticsLoger::SharingType::video:
            return "video";
    }
    // A value outside the enumeration has no name; its number stands in.
    return std::to_string(static_cast<std::int32_t>(sharingType));
}

backend::Parameter Param(std::string_view name, std::string value) {
    return {std::string(name), std::move(value)};
}

}  // namespace

void AnalyticsLoger::LogSingUp(const std::string& methodName) {
    engine::Debug::Log("AnalyticsLoger.LogSingUp: methodName [" + methodName + "]");
    LogEvent(std::string(Analytics::EventSignUp), {Param(Analytics::ParameterMethod, methodName)});
}

void AnalyticsLoger::LogLogin(const std::string& methodName) {
    engine::Debug::Log("AnalyticsLoger.LogLogin: methodName [" + methodName + "]");
    LogEvent(std::string(Analytics::EventLogin), {Param(Analytics::ParameterMethod, methodName)});
}

void AnalyticsLoger::LogShare(SharingType sharingType, const std::string& bookId) {
    // Converted once, so the log line and the event carry the same text.
    const auto type = Name(sharingType);
    engine::Debug::Log(
        fmt::format("AnalyticsLoger.LogShare: sharingType [{0}], bookId [{1}]", type, bookId));
    LogEvent(std::string(Analytics::EventShare), {Param(Analytics::ParameterContentType, type),
                                                  Param(Analytics::ParameterItemId, bookId)});
}

void AnalyticsLoger::LogBookCreated(const std::string& bookId) {
    engine::Debug::Log("AnalyticsLoger.LogBookCreated: bookId [" + bookId + "]");
    // This name is spelled out here, unlike the other three events, which take theirs from the
    // Analytics constants.
    LogEvent("book_created", {Param(Analytics::ParameterItemId, bookId)});
}

void AnalyticsLoger::LogEvent(const std::string& eventName,
                              const std::vector<backend::Parameter>& parameters) {
    auto analytics = Analytics::DefaultInstance();
    if (!analytics) {
        engine::Debug::LogError("LogEvent: The backend is not set up.");
        return;
    }
    analytics->LogEvent(eventName, parameters);
}

}  // namespace quillora
