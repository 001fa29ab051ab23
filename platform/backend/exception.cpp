/*
 * Stores a message with an optional inner exception and prints the chain recursively, outermost
 * first.
 */
#include "platform/backend/exception.h"

#include <utility>

namespace backend {

Exception::Exception(std::string message, std::shared_ptr<const Exception> innerException)
    : _message(std::move(message)), _inner(std::move(innerException)) {}

std::string Exception::ToString() const {
    std::string text = Headline();
    if (_inner) text += " ---> " + _inner->ToString();
    return text;
}

std::shared_ptr<const Exception> Exception::Clone() const {
    // Copies the Exception part alone; derived types need their own override.
    return std::make_shared<Exception>(*this);
}

}  // namespace backend
