#pragma once
// The default book of the AR scene: a landscape hardcover photo book lying on
// the table, with boards, a spine, a block of pages and a soft shadow, twelve
// leaves that bend as they turn, and the book's components wired the way
// every book (custom ones too) is: a root with BookController and
// BookAnimationController, a model with the animation controller, the cover
// (picture surface, then title) and the pages in order (picture, then play
// button).
#include "platform/engine/object.h"

namespace quillora {

struct DefaultBookSize {
    static constexpr float width = 0.30f;  // one page, spine to edge
    static constexpr float depth = 0.22f;
    static constexpr float board = 0.004f;
    static constexpr float leafGap = 0.0009f;
    static constexpr float turnSeconds = 0.6f;
};

// Made inactive and activated at the end, so that every component finds the
// others when it wakes. The book starts hidden, like every book.
engine::Object* MakeDefaultBook(engine::Object* parent);

}  // namespace quillora
