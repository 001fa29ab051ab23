#pragma once
// Album links: asks the short-link service for the link that shares an album,
// and handles the links that open the app by leaving their album id for the
// next start and restarting the scene, so that the start-up flow opens it.
#include <functional>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"

namespace backend {
struct ReceivedDynamicLink;
}

namespace quillora {

class DynamicLinkManager : public engine::Behaviour {
  public:
    // Calls back on the main thread with the short link, or "" when the request failed.
    static void MakeDynamicLinkForAlbum(const std::string& albumId,
                                        std::function<void(const std::string&)> callback);

    // Starts listening for received links; call it once the backend is ready.
    void OnFacebookReady();
    void OnDynamicLinkReceived(const backend::ReceivedDynamicLink& args);

  private:
    engine::ScopedConnection _linkSubscription;
};

}  // namespace quillora
