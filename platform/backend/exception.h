#pragma once
// The failure a backend task ends with. Modelled as a chain: every exception
// may wrap an inner one, and an aggregate holds a list of them, so that code
// can dig for the service's own exception the way failures are reported.
#include <exception>
#include <memory>
#include <string>

namespace backend {

class Exception : public std::exception {
  public:
    explicit Exception(std::string message, std::shared_ptr<const Exception> innerException = {});

    const char* what() const noexcept override { return _message.c_str(); }
    const std::string& Message() const { return _message; }
    const std::shared_ptr<const Exception>& InnerException() const { return _inner; }

    // The full text that failures are logged with: type and message, then
    // " ---> " and the text of each inner exception.
    virtual std::string ToString() const;

    // A copy of the dynamic type, so a caught exception can be kept.
    virtual std::shared_ptr<const Exception> Clone() const;

  protected:
    virtual std::string TypeName() const { return "backend::Exception"; }
    std::string Headline() const { return TypeName() + ": " + _message; }

  private:
    std::string _message;
    std::shared_ptr<const Exception> _inner;
};

}  // namespace backend
