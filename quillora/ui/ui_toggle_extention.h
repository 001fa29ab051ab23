#pragma once
// Shows further check marks along with the toggle on its own object: each
// image is enabled exactly while the toggle is on.
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/weak_ref.h"

namespace engine {
class Image;
class Toggle;
}  // namespace engine

namespace quillora {

class UIToggleExtention : public engine::Behaviour {
  public:
    void SetAdditionalCheckmarks(const std::vector<engine::Image*>& images);

  protected:
    void Start() override;

  private:
    void Apply(bool on) const;

    std::vector<engine::WeakRef<engine::Image>> _additionalCheckmark;
    engine::ScopedConnection _toggleChanged;
};

}  // namespace quillora
