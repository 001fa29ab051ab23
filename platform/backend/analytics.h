#pragma once
// Usage events with text parameters, sent in the background.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace backend {

struct Parameter {
    std::string name;
    std::string value;
};

class Analytics {
  public:
    // The service's predefined names.
    static constexpr std::string_view EventLogin = "login";
    static constexpr std::string_view EventSignUp = "sign_up";
    static constexpr std::string_view EventShare = "share";
    static constexpr std::string_view ParameterMethod = "method";
    static constexpr std::string_view ParameterContentType = "content_type";
    static constexpr std::string_view ParameterItemId = "item_id";

    static std::shared_ptr<Analytics> DefaultInstance();
    virtual ~Analytics() = default;

    // Main thread; returns at once, the sending happens elsewhere. An event is
    // dropped while collection is off, and with a warning when the service
    // would refuse its names.
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters);
    // Collection is on unless switched off, as on the service.
    void SetAnalyticsCollectionEnabled(bool enabled) { _collectionEnabled = enabled; }
    bool IsAnalyticsCollectionEnabled() const { return _collectionEnabled; }

  protected:
    virtual void Send(const std::string& name, const std::vector<Parameter>& parameters) = 0;

  private:
    bool _collectionEnabled = true;
};

}  // namespace backend
