#pragma once
// Fades a book in: every colour below it (the renderers' own materials) and
// its 3D texts go from transparent to opaque over 0.7 s, and only then are
// its pages, with their photos and videos, switched on.
#include <functional>
#include <vector>

#include "platform/engine/lifetime_token.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/text_mesh.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

class BookController;

class FadeInAnimator {
  public:
    explicit FadeInAnimator(BookController* bookController);

    void FadeIn();
    void FadeOut(const std::function<void()>& callback);
    void SwitchAlpha(float alpha);

    const engine::LifetimeToken& Lifetime() const { return _lifetime; }

  private:
    std::vector<engine::Material> _materials;
    std::vector<engine::WeakRef<engine::TextMesh>> _textMeshes;
    engine::WeakRef<BookController> _bookController;
    static constexpr float _speed = 0.7f;
    engine::LifetimeToken _lifetime;  // last: tweens of this fade end with it
};

}  // namespace quillora
