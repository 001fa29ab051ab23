/*
 * Shows, hides and turns one book by driving an animated model found below its object. Awake takes
 * the animator's object as the model and Start hides it; from then on the model's active flag is
 * the record of whether the book is visible. Swipes become animator triggers, while RestingState
 * and RestAt let one book open at the place of another.
 */
#include "quillora/ar/book_animation_controller.h"

#include "platform/engine/debug.h"
#include "quillora/ar/book_controller.h"

namespace quillora {

BookAnimationController::BookAnimationController() = default;
BookAnimationController::~BookAnimationController() = default;

void BookAnimationController::Awake() {
    engine::Animator* animator = GetObject()->GetComponentInChildren<engine::Animator>(true);
    _animator = animator;
    _bookModel = animator ? animator->GetObject() : nullptr;
    _bookController = GetComponent<BookController>();
    // Made even when no animator was found, so PlayShowAnimation can use it without a check once
    // Awake has run.
    _fadeInAnimator = std::make_unique<FadeInAnimator>(_bookController.Lock());
}

void BookAnimationController::Start() {
    if (auto* model = _bookModel.Lock()) model->SetActive(false);
}

bool BookAnimationController::isActive() const {
    const engine::Object* model = _bookModel.Lock();
    return model && model->ActiveSelf();
}

void BookAnimationController::Play(DraggedDirection direction) {
    engine::Animator* animator = _animator.Lock();
    if (!animator) {
        engine::Debug::LogWarning("BookAnimationController: _animator is null");
        return;
    }
    // Resetting the opposite trigger drops a turn asked for and not yet taken.
    switch (direction) {
        case DraggedDirection::Left:
            animator->ResetTrigger("-");
            animator->SetTrigger("+");
            break;
        case DraggedDirection::Right:
            animator->ResetTrigger("+");
            animator->SetTrigger("-");
            break;
        case DraggedDirection::None:
            break;
    }
}

void BookAnimationController::PlayShowAnimation() {
    engine::Object* model = _bookModel.Lock();
    // A book already on show is left alone, so a repeated call does not start the fade again.
    if (!model || model->ActiveSelf()) return;
    model->SetActive(true);
    _fadeInAnimator->FadeIn();
}

std::string BookAnimationController::RestingState() const {
    const engine::Animator* animator = _animator.Lock();
    return animator ? animator->RestingState() : std::string();
}

void BookAnimationController::RestAt(const std::string& state) {
    engine::Animator* animator = _animator.Lock();
    if (animator && !animator->Play(state)) {
        engine::Debug::Log("BookAnimationController: no state " + state +
                           ", the book opens at its start");
    }
}

void BookAnimationController::PlayHideAnimation() {
    // Goes at once, without a fade. The inactive model is also what lets the next
    // PlayShowAnimation fade it in anew.
    if (auto* model = _bookModel.Lock()) model->SetActive(false);
}

}  // namespace quillora
