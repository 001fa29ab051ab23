/*
 * A messaging service driven by hand: the test posts tokens and messages through it and can ask
 * whether receiving was started.
 */
#pragma once
#include <string>

#include "platform/backend/messaging.h"

namespace testing_support {

// Push messages raised by the test.
class ScriptedMessaging : public backend::Messaging {
  public:
    void RaiseToken(std::string token) { PostToken(std::move(token)); }
    void RaiseMessage(backend::PushMessage message) { PostMessage(std::move(message)); }
    bool IsReceiving() const { return _receiving; }

  protected:
    // Nothing here clears the flag again.
    void StartReceiving() override { _receiving = true; }

  private:
    bool _receiving = false;
};

}  // namespace testing_support
