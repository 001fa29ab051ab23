#pragma once
// Marks an object that helps only while the screens are designed (guides,
// sample contents): it deactivates itself when created, except in the editor.
#include "platform/engine/behaviour.h"

namespace quillora {

class HideInRuntime : public engine::Behaviour {
  protected:
    void Awake() override;
};

}  // namespace quillora
