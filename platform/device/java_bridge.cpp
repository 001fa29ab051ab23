/*
 * Keeps a process-wide table of emulated Java classes and answers static field reads and method
 * calls by name. DefineClass fills the table, GetStatic and CallStatic look members up in it, and
 * a TableObject answers from a table of its own. One mutex guards the class table, while a
 * per-thread flag decides whether the calling thread may read or call at all.
 */
#include "platform/device/java_bridge.h"

#include <mutex>

namespace device::java {
namespace {

std::mutex gClassesMutex;
std::map<std::string, JavaClassDefinition>& Classes() {
    static std::map<std::string, JavaClassDefinition> classes;
    return classes;
}

// A flag and not a count: one detach undoes however many attaches the thread made. A new thread
// starts detached, whatever the others did.
thread_local bool tAttached = false;

void RequireAttached() {
    if (!tAttached) {
        throw JavaException("java.lang.IllegalStateException: thread not attached to the VM");
    }
}

// The caller must hold gClassesMutex for as long as it uses the result: the reference points into
// the table, and RemoveAllClasses would leave it dangling.
const JavaClassDefinition& FindClass(const std::string& name) {
    auto found = Classes().find(name);
    if (found == Classes().end()) throw JavaException("java.lang.ClassNotFoundException: " + name);
    return found->second;
}

}  // namespace

TableObject::TableObject(std::string className, std::map<std::string, Method> methods)
    : _className(std::move(className)), _methods(std::move(methods)) {}

JavaValue TableObject::Call(const std::string& method, const JavaArgs& args) {
    RequireAttached();
    auto found = _methods.find(method);
    if (found == _methods.end()) {
        throw JavaException("java.lang.NoSuchMethodError: " + _className + "." + method);
    }
    return found->second(args);
}

void DefineClass(const std::string& name, JavaClassDefinition definition) {
    std::lock_guard lock(gClassesMutex);
    Classes()[name] = std::move(definition);
}

void RemoveAllClasses() {
    std::lock_guard lock(gClassesMutex);
    Classes().clear();
}

JavaValue GetStatic(const std::string& className, const std::string& field) {
    RequireAttached();
    std::lock_guard lock(gClassesMutex);
    const auto& definition = FindClass(className);
    auto found = definition.staticFields.find(field);
    if (found == definition.staticFields.end()) {
        throw JavaException("java.lang.NoSuchFieldError: " + className + "." + field);
    }
    return found->second;
}

JavaValue CallStatic(const std::string& className, const std::string& method,
                     const JavaArgs& args) {
    RequireAttached();
    // Copied out under the lock, so the function stays valid if the class is redefined or removed
    // while it runs.
    TableObject::Method call;
    {
        std::lock_guard lock(gClassesMutex);
        const auto& definition = FindClass(className);
        auto found = definition.staticMethods.find(method);
        if (found == definition.staticMethods.end()) {
            throw JavaException("java.lang.NoSuchMethodError: " + className + "." + method);
        }
        call = found->second;
    }
    return call(args);  // unlocked: a long job must not hold up other threads' calls
}

void AttachCurrentThread() {
    tAttached = true;
}

void DetachCurrentThread() {
    tAttached = false;
}

}  // namespace device::java
