#pragma once

namespace quillora {

// Lets custom book bundles name the book's components: BookController,
// BookAnimationController, PageItem, CoverItem (its "background" setting is
// the path of the body below the cover). Safe to call more than once.
void RegisterBookComponents();

}  // namespace quillora
