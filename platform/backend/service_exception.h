#pragma once
// The service's own failure, with its integer error code. Authentication
// failures carry an AuthError value; the other services carry the HTTP status
// of the answer, or 0 when no answer came (no connection).
#include "platform/backend/exception.h"

namespace backend {

class ServiceException : public Exception {
  public:
    ServiceException(int errorCode, std::string message);

    int ErrorCode() const { return _errorCode; }

    std::shared_ptr<const Exception> Clone() const override;

  protected:
    std::string TypeName() const override { return "backend::ServiceException"; }

  private:
    int _errorCode;
};

}  // namespace backend
