#pragma once
// The book's show, hide and page-turn side: it switches the animated model on
// and off and turns swipes into the model's page-turn triggers, "+" for the
// next page and "-" for the previous one.
#include <memory>

#include "platform/engine/animation/animator.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/object.h"
#include "platform/engine/weak_ref.h"
#include "quillora/ar/dragged_direction.h"
#include "quillora/ar/fade_in_animator.h"

namespace quillora {

class BookController;

class BookAnimationController : public engine::Behaviour {
  public:
    BookAnimationController();
    ~BookAnimationController() override;

    bool isActive() const;
    void Play(DraggedDirection direction);
    void PlayShowAnimation();
    void PlayHideAnimation();
    // The state the book rests at or is turning to, and a jump to it without
    // the turn: a book that takes another's place opens where that one was.
    std::string RestingState() const;
    void RestAt(const std::string& state);

  protected:
    void Awake() override;
    void Start() override;

  private:
    engine::WeakRef<engine::Animator> _animator;
    std::unique_ptr<FadeInAnimator> _fadeInAnimator;
    engine::WeakRef<engine::Object> _bookModel;
    engine::WeakRef<BookController> _bookController;
};

}  // namespace quillora
