/*
 * Posts a text message to the main-thread queue, where it is delivered to a named object.
 */
#include "platform/engine/send_message.h"

#include "platform/engine/debug.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"

namespace engine {

void SendMessage(std::string objectName, std::string methodName, std::string text) {
    // The texts are moved into the closure, which outlives this call.
    MainThreadQueue::Instance().Post([objectName = std::move(objectName),
                                      methodName = std::move(methodName), text = std::move(text)] {
        // Looked up at delivery, so the scene active then decides, not the one at the time of the
        // call.
        Object* target = SceneManager::ActiveScene().Find(objectName);
        if (!target) {
            Debug::LogWarning("SendMessage: object " + objectName + " not found");
            return;
        }
        if (!target->SendMessage(methodName, text)) {
            Debug::LogWarning("SendMessage " + methodName + " has no receiver!");
        }
    });
}

}  // namespace engine
