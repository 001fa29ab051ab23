#pragma once
// A button that opens a fixed address (a web page or a store page) with the
// system's handler for addresses.
#include <string>

#include "platform/engine/behaviour.h"

namespace quillora {

class ButtonOpenUrl : public engine::Behaviour {
  public:
    void SetUrl(std::string url) { _url = std::move(url); }

  protected:
    void Start() override;

  private:
    std::string _url;
};

}  // namespace quillora
