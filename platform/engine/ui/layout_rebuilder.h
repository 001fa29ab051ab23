#pragma once
// Coalesces relayout: changes mark a rectangle's layout dirty, and the dirty
// layouts are rebuilt once, at the Layout stage of the frame (and before
// pointer events and scroll views read positions). Force a rebuild where code
// needs the positions at once.
namespace engine {

class RectTransform;

class LayoutRebuilder {
  public:
    // The layout controllers on the rectangle's object are rebuilt at the next rebuild.
    static void MarkLayoutForRebuild(RectTransform* rect);
    // Rebuilds the controllers on the rectangle's object and below it now.
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
    // Rebuilds everything marked, in the order it was marked.
    static void RebuildPending();
    static bool HasPending();
    static void Reset();
};

}  // namespace engine
