#pragma once
// One request of the REST client as a task, and the chaining of requests on
// the worker thread (sign-in before a lookup, a fresh token before a read).
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/backend/exception.h"
#include "platform/backend/rest/http_transport.h"
#include "platform/backend/task_completion_source.h"

namespace backend {

using FailureOf = std::shared_ptr<const Exception> (*)(const HttpResponse&);

// Completes with the answer when its status is 2xx; otherwise fails with
// what `failure` makes of it.
Task<HttpResponse> Call(HttpRequest request, FailureOf failure);

// As Call, completing with the body as JSON (null for an empty body). A body
// that is not JSON fails the task.
Task<nlohmann::json> CallJson(HttpRequest request, FailureOf failure);

// The text field `name` of a JSON object; "" when it is absent or not text.
std::string TextField(const nlohmann::json& json, const char* name);

// A JSON request body, with its content type.
HttpRequest JsonRequest(std::string method, std::string url, const nlohmann::json& body);

// Runs `next(value)` on the thread that completes `task`; a failure or a
// cancel of `task` passes on unchanged. `next` returns a value of R, or a
// Task<R> to wait for; what it throws fails the result.
template <typename R, typename T, typename F>
Task<R> Then(const Task<T>& task, F next) {
    TaskCompletionSource<R> source;
    OnTaskEnded(task, [source, next = std::move(next)](const Task<T>& ended) mutable {
        if (ForwardUnsuccessful(ended, source)) return;
        try {
            using Out = decltype(next(ended.Result()));
            if constexpr (std::is_same_v<Out, Task<R>>) {
                OnTaskEnded(next(ended.Result()), [source](const Task<R>& inner) {
                    if (ForwardUnsuccessful(inner, source)) return;
                    if constexpr (std::is_void_v<R>) {
                        source.TrySetResult();
                    } else {
                        source.TrySetResult(inner.Result());
                    }
                });
            } else if constexpr (std::is_void_v<R>) {
                next(ended.Result());
                source.TrySetResult();
            } else {
                source.TrySetResult(next(ended.Result()));
            }
        } catch (const Exception& e) {
            source.TrySetException(e.Clone());
        } catch (const std::exception& e) {
            source.TrySetException(std::make_shared<Exception>(e.what()));
        }
    });
    return source.GetTask();
}

}  // namespace backend
