/*
 * Clones itself as a full ServiceException, so the error code survives when a failure is copied
 * through its base type.
 */
#include "platform/backend/service_exception.h"

#include <utility>

namespace backend {

ServiceException::ServiceException(int errorCode, std::string message)
    : Exception(std::move(message)), _errorCode(errorCode) {}

std::shared_ptr<const Exception> ServiceException::Clone() const {
    return std::make_shared<ServiceException>(*this);
}

}  // namespace backend
