#pragma once
// A text label (UTF-8).
#include <string>

#include "platform/engine/ui/graphic.h"

namespace engine {

class Text : public Graphic {
  public:
    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }

  private:
    std::string _text;
};

}  // namespace engine
