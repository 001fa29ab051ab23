#pragma once
// Push messages: the device's registration token and the messages sent to it.
// The first subscription starts the registration and the delivery stream.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/push_message.h"
#include "platform/engine/event.h"

namespace backend {

class Messaging : public std::enable_shared_from_this<Messaging> {
  public:
    using TokenListener = std::function<void(const std::string& token)>;
    using MessageListener = std::function<void(const PushMessage& message)>;

    static std::shared_ptr<Messaging> DefaultInstance();
    virtual ~Messaging() = default;

    // Main thread; listeners run on the main thread. A token listener also gets
    // the token known when it connects. Messages that came while nobody
    // listened are delivered once the next message listener connects.
    [[nodiscard]] engine::ScopedConnection SubscribeTokenReceived(TokenListener listener);
    [[nodiscard]] engine::ScopedConnection SubscribeMessageReceived(MessageListener listener);

  protected:
    // Called once, on the main thread, at the first subscription.
    virtual void StartReceiving() = 0;
    // Any thread.
    void PostToken(std::string token);
    void PostMessage(PushMessage message);

  private:
    void StartOnce();
    void DeliverMessage(PushMessage message);
    void DeliverUndelivered();

    // Main thread only.
    bool _started = false;
    std::optional<std::string> _token;
    std::vector<PushMessage> _undelivered;
    engine::Event<const std::string&> _tokenReceived;
    engine::Event<const PushMessage&> _messageReceived;
};

}  // namespace backend
