#include "quillora/ar/fade_in_animator.h"

#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "platform/tween/tween.h"
#include "quillora/ar/book_controller.h"

namespace quillora {
namespace {

void Collect(engine::Transform* at, std::vector<engine::Material>& materials,
             std::vector<engine::WeakRef<engine::TextMesh>>& texts) {
    for (auto* renderer : at->GetObject()->GetComponents<engine::MeshRenderer>()) {
        if (auto* text = dynamic_cast<engine::TextMesh*>(renderer)) {
            texts.emplace_back(text);
        } else {
            // Its own instance, so that fading this book leaves a material
            // shared with another book (or a bundle's template) alone.
            engine::Material own = renderer->GetMaterial().Clone();
            renderer->SetMaterial(own);
            materials.push_back(own);
        }
    }
    for (int i = 0; i < at->ChildCount(); ++i) Collect(at->GetChild(i), materials, texts);
}

}  // namespace

FadeInAnimator::FadeInAnimator(BookController* bookController) : _bookController(bookController) {
    if (bookController) Collect(bookController->GetTransform(), _materials, _textMeshes);
}

void FadeInAnimator::FadeIn() {
    if (auto* book = _bookController.Lock()) book->SetActiveItems(false);
    SwitchAlpha(0.0f);
    // The fade belongs to this animator, not to the model: hiding the book
    // mid-fade leaves it running to its end, which switches the pages on.
    auto progress = std::make_shared<float>(0.0f);
    tween::To<float>(
        _lifetime, [progress] { return *progress; },
        [this, progress](float p) {
            *progress = p;
            SwitchAlpha(p);
        },
        1.0f, _speed)
        .OnComplete([book = _bookController] {
            if (auto* controller = book.Lock()) controller->SetActiveItems(true);
        });
}

void FadeInAnimator::FadeOut(const std::function<void()>& callback) {
    if (auto* book = _bookController.Lock()) book->SetActiveItems(false);
    SwitchAlpha(0.0f);
    if (callback) callback();
}

void FadeInAnimator::SwitchAlpha(float alpha) {
    for (auto& material : _materials) material.SetColor(material.GetColor().WithAlpha(alpha));
    for (const auto& reference : _textMeshes) {
        engine::TextMesh* text = reference.Lock();
        if (!text) {
            engine::Debug::Log("FadeInAnimator.SwitchAlpha: _textMeshes cant change alpha");
            return;
        }
        text->SetColor(text->GetColor().WithAlpha(alpha));
    }
}

}  // namespace quillora
