#pragma once
// Turns a failed answer of the backend into the exception its task fails with.
#include <memory>

#include "platform/backend/exception.h"
#include "platform/backend/rest/http_transport.h"

namespace backend {

// Accounts and tokens: {"error":{"message":"CODE[ : detail]"}} mapped to
// an AuthError; no answer is NetworkRequestFailed.
std::shared_ptr<const Exception> AuthFailure(const HttpResponse& response);

// Tree, files, links, messages, analytics: the HTTP status and the service's text
// ({"error":"text"} or {"error":{"message":"text"}}); no answer is code 0.
std::shared_ptr<const Exception> ServiceFailure(const HttpResponse& response);

}  // namespace backend
