#pragma once
// The desktop's stand-in for the Java side of an Android build: classes found
// by name, their static fields and methods, objects with methods called by
// name, and interface proxies through which Java code calls back into ours.
// Values are the few kinds the app passes: nothing, bool, int, text, text
// arrays and object references. A call from a thread that is not attached to
// the VM, an unknown class, member or wrong arguments throw JavaException, as
// the real bridge turns a Java exception into one of ours.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace device::java {

class JavaObject;
using JavaRef = std::shared_ptr<JavaObject>;
using JavaValue =
    std::variant<std::monostate, bool, int, std::string, std::vector<std::string>, JavaRef>;
using JavaArgs = std::vector<JavaValue>;

class JavaException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class JavaObject {
  public:
    virtual ~JavaObject() = default;
    // Throws JavaException for a method the object does not have.
    virtual JavaValue Call(const std::string& method, const JavaArgs& args) = 0;
};

// An object whose methods are a table of functions.
class TableObject : public JavaObject {
  public:
    using Method = std::function<JavaValue(const JavaArgs&)>;
    explicit TableObject(std::string className, std::map<std::string, Method> methods = {});
    JavaValue Call(const std::string& method, const JavaArgs& args) override;

  private:
    std::string _className;
    std::map<std::string, Method> _methods;
};

// Our implementation of a Java interface, handed to Java code as an object.
class JavaProxy : public JavaObject {
  public:
    explicit JavaProxy(std::string interfaceName) : _interfaceName(std::move(interfaceName)) {}
    const std::string& InterfaceName() const { return _interfaceName; }

  private:
    std::string _interfaceName;
};

struct JavaClassDefinition {
    std::map<std::string, JavaValue> staticFields;
    std::map<std::string, TableObject::Method> staticMethods;
};

// The classes the device offers; the desktop profile defines them at start-up.
void DefineClass(const std::string& name, JavaClassDefinition definition);
void RemoveAllClasses();

JavaValue GetStatic(const std::string& className, const std::string& field);
JavaValue CallStatic(const std::string& className, const std::string& method, const JavaArgs& args);

// A thread attaches before calling into Java and detaches when done; the
// desktop profile attaches the main thread when it starts.
void AttachCurrentThread();
void DetachCurrentThread();

// Argument access for implementations: throws JavaException on a wrong kind.
template <typename T>
const T& Arg(const JavaArgs& args, std::size_t index, const char* method) {
    if (index >= args.size() || !std::holds_alternative<T>(args[index])) {
        throw JavaException(std::string("java.lang.IllegalArgumentException: ") + method +
                            " argument " + std::to_string(index));
    }
    return std::get<T>(args[index]);
}

}  // namespace device::java
