#pragma once
// Checks, when it starts, that its object and its children carry every kind
// of part the book's fade works on, and logs an error for each kind missing.
#include "platform/engine/behaviour.h"

namespace quillora {

class TestScipt : public engine::Behaviour {
  protected:
    void Start() override;
};

}  // namespace quillora
