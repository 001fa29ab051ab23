#pragma once
// Settings shared by every element below an object: an alpha multiplied into
// their drawing, whether their controls are interactable, and whether they
// take pointers at all. A group that ignores parent groups stops the search
// upwards. A disabled group has no effect.
#include "platform/engine/behaviour.h"

namespace engine {

class Object;

class CanvasGroup : public Behaviour {
  public:
    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha);  // clamped to 0..1
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { _blocksRaycasts = blocks; }
    bool IgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore) { _ignoreParentGroups = ignore; }

    // The groups at and above `object` allow it ...
    static bool InteractableAt(const Object* object);
    static bool BlocksRaycastsAt(const Object* object);
    // ... and the product of their alphas.
    static float AlphaAt(const Object* object);

  private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

}  // namespace engine
