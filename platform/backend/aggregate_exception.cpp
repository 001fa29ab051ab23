/*
 * Joins several exceptions into one whose message quotes each of theirs, passing the first one on
 * to the base class.
 */
#include "platform/backend/aggregate_exception.h"

#include <string>
#include <utility>

namespace backend {
namespace {

// Two failures "a" and "b" give "One or more errors occurred. (a) (b)"; null entries are skipped.
std::string SummaryOf(const std::vector<std::shared_ptr<const Exception>>& inner) {
    std::string text = "One or more errors occurred.";
    for (const auto& e : inner) {
        if (e) text += " (" + e->Message() + ")";
    }
    return text;
}

}  // namespace

// The base class is initialised before the member, so the list is still full when it is read there
// and is moved from only afterwards.
AggregateException::AggregateException(
    std::vector<std::shared_ptr<const Exception>> innerExceptions)
    : Exception(SummaryOf(innerExceptions),
                innerExceptions.empty() ? nullptr : innerExceptions.front()),
      _innerExceptions(std::move(innerExceptions)) {}

std::string AggregateException::ToString() const {
    std::string text = Headline();
    for (const auto& e : _innerExceptions) {
        if (e) text += " ---> " + e->ToString();
    }
    return text;
}

// Copies the list of pointers, so the clone shares the inner exceptions.
std::shared_ptr<const Exception> AggregateException::Clone() const {
    return std::make_shared<AggregateException>(*this);
}

}  // namespace backend
