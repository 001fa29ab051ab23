#pragma once
// How native code reaches the scene: a text message to a method of a named
// object. Callable from any thread; it is delivered on the main thread when
// the frame drains the main-thread queue, to the first active object with that
// name (Object::SendMessage). A missing object or receiver is logged.
#include <string>

namespace engine {

void SendMessage(std::string objectName, std::string methodName, std::string text);

}  // namespace engine
