#pragma once
// A component that places or sizes rectangles (a grid layout, say). The
// layout rebuilder calls it when its object's children changed or its own
// settings did, at most once per frame.
namespace engine {

class LayoutController {
  public:
    virtual ~LayoutController() = default;
    virtual void RebuildLayout() = 0;
};

}  // namespace engine
