#pragma once
// What a failed task holds: one or more exceptions, in the order they happened.
#include <memory>
#include <vector>

#include "platform/backend/exception.h"

namespace backend {

class AggregateException : public Exception {
  public:
    explicit AggregateException(std::vector<std::shared_ptr<const Exception>> innerExceptions);

    const std::vector<std::shared_ptr<const Exception>>& InnerExceptions() const {
        return _innerExceptions;
    }

    std::string ToString() const override;
    std::shared_ptr<const Exception> Clone() const override;

  protected:
    std::string TypeName() const override { return "backend::AggregateException"; }

  private:
    std::vector<std::shared_ptr<const Exception>> _innerExceptions;
};

}  // namespace backend
