/*
 * Builds exceptions from failed HTTP answers, in two flavours that share one parser for the
 * service's error text. The code in the exception differs between them: AuthFailure stores an
 * AuthError value, ServiceFailure the HTTP status. Both treat status 0 as no answer at all and
 * then use the transport's own error text.
 */
#include "platform/backend/rest/rest_errors.h"
#include "protocol/outside_json.h"

#include <nlohmann/json.hpp>
#include <string>

#include "platform/backend/auth_error.h"
#include "platform/backend/service_exception.h"

namespace backend {
namespace {

// The service's own text of an error answer; "" when the body has none.
std::string ErrorMessageOf(const std::string& body) {
    auto json = protocol::ParseJson(body);
    // A body that is not JSON, such as an HTML error page, is no object either and gives "".
    if (!json.is_object() || !json.contains("error")) return {};
    const auto& error = json["error"];
    if (error.is_string()) return error.get<std::string>();
    if (error.is_object() && error.contains("message") && error["message"].is_string()) {
        return error["message"].get<std::string>();
    }
    return {};
}

}  // namespace

std::shared_ptr<const Exception> AuthFailure(const HttpResponse& response) {
    if (response.status == 0) {
        return std::make_shared<ServiceException>(
            static_cast<int>(AuthError::NetworkRequestFailed),
            AuthErrorText(AuthError::NetworkRequestFailed) + " (" + response.error + ")");
    }
    std::string message = ErrorMessageOf(response.body);
    // The error is chosen from the service's text alone; the HTTP status plays no part and is not
    // kept.
    AuthError error = AuthErrorFromMessage(message);
    std::string text = AuthErrorText(error);
    if (!message.empty()) text += " (" + message + ")";
    return std::make_shared<ServiceException>(static_cast<int>(error), text);
}

std::shared_ptr<const Exception> ServiceFailure(const HttpResponse& response) {
    if (response.status == 0) {
        return std::make_shared<ServiceException>(
            0, "The backend could not be reached (" + response.error + ")");
    }
    std::string message = ErrorMessageOf(response.body);
    // An answer with status 503 and no readable text gives the message "HTTP status 503".
    if (message.empty()) message = "HTTP status " + std::to_string(response.status);
    return std::make_shared<ServiceException>(static_cast<int>(response.status), message);
}

}  // namespace backend
