#pragma once
// Brings the backend and the social network's SDK up when the scene starts,
// tells the rest of the app when the backend can be used, and acts on push
// messages: one may open a web address, or leave an album id for the next
// start and restart the scene so that the start-up flow opens the album.
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"

namespace backend {
struct PushMessage;
}

namespace quillora {

class FirebaseInitialize : public engine::Behaviour {
  public:
    static FirebaseInitialize* Instance() { return _instance; }
    // Stays true across scene reloads: the backend is up for the whole run.
    static bool IsFirebaseReady() { return _isFirebaseReady; }

    // Raised once per scene, when the backend start-up has finished.
    engine::Event<> OnFirebaseReady;

    // The last start-up step: push subscriptions, readiness, analytics.
    void InitializeFirebase();

    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const backend::PushMessage& message);

    // Back to the state of a fresh run (tests).
    static void ResetForTesting() { _isFirebaseReady = false; }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    static void LogBackendDiagnostics();

    static inline FirebaseInitialize* _instance = nullptr;
    static inline bool _isFirebaseReady = false;

    engine::ScopedConnection _tokenSubscription;
    engine::ScopedConnection _messageSubscription;
};

}  // namespace quillora
