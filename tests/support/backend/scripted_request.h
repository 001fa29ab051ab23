#pragma once
// What the scripted backend records of each request, and how a test or a rule
// answers one.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace testing_support {

enum class RequestKind {
    FixDependencies,
    CreateUser,             // path: e-mail, body: password
    SignInWithPassword,     // path: e-mail, body: password
    SignInWithCredential,   // path: provider id, body: access token
    DeleteUser,             // path: user id
    UpdateEmail,            // path: user id, body: new e-mail
    UpdateProfile,          // path: user id, body: new display name
    UpdatePassword,         // path: user id, body: new password
    DatabaseGet,            // path: node path ("" is the root)
    DatabaseSet,            // path: node path, body: the text value
    DatabaseSetRawJson,     // path: node path, body: the JSON text
    DatabaseRemove,         // path: node path
    StoragePutFile,         // path: object path, body: the "file://" address
    StorageGetDownloadUrl,  // path: object path
    StorageDelete,          // path: object path
    ShortLink,              // path: the long link, body: the request as JSON (see ScriptedLinks)
};

const char* RequestKindName(RequestKind kind);

struct ScriptedRequest {
    RequestKind kind;
    std::string path;
    std::string body;
    bool answered = false;
};

// How a request ends. Complete answers the way the in-memory model does
// (which may itself be a failure: a wrong password, a missing object).
struct Answer {
    enum class Kind { Complete, Fail, Cancel, Hold };
    Kind kind = Kind::Complete;
    int code = 0;
    std::string message;

    static Answer Complete() { return {Kind::Complete, 0, {}}; }
    static Answer Fail(int code, std::string message = {}) {
        return {Kind::Fail, code, std::move(message)};
    }
    static Answer Cancel() { return {Kind::Cancel, 0, {}}; }
    static Answer Hold() { return {Kind::Hold, 0, {}}; }
};

// Decides the answer of a request when it is made; nullopt leaves it to the
// automatic mode (complete at once) or to the test (pending).
using AnswerRule = std::function<std::optional<Answer>(const ScriptedRequest&)>;

}  // namespace testing_support
