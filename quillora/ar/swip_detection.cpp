/*
 * When a drag ends, its release x minus its press x is classified and dragPage is raised with the
 * result, None included.
 */
#include "quillora/ar/swip_detection.h"

namespace quillora {

void SwipDetection::OnEndDrag(engine::PointerEventData& data) {
    dragPage.Invoke(Classify(data.position.x - data.pressPosition.x, threshhold));
}

DraggedDirection SwipDetection::Classify(float horizontalDistance, float threshhold) {
    // Both comparisons are strict: with a threshold of 50, a distance of 50 gives None and 51
    // gives Right.
    if (horizontalDistance > threshhold) return DraggedDirection::Right;
    if (horizontalDistance < -threshhold) return DraggedDirection::Left;
    return DraggedDirection::None;
}

}  // namespace quillora
