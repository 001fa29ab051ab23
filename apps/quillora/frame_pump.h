#pragma once
// Runs the frames of the headless demo. Before each frame it lets every web
// transfer and gallery job under way end (each posts its answer first), so on
// the virtual clock an answer always lands in the frame after its request and
// a run plays the same way each time, however slow the machine.
#include <functional>
#include <string>

namespace quillora {

class FramePump {
  public:
    // Frames run since this pump was made.
    int Frames() const { return _frames; }

    void RunFrame();
    void RunFrames(int count);
    // Runs frames until `condition` holds after one (none when it holds at
    // once), at most `maxFrames`. False when it still does not hold.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames);

    // Whether a transfer outlasted the patience of one frame gap; the frame
    // went on without its answer.
    bool TransferStalled() const { return _stalled; }

  private:
    int _frames = 0;
    bool _stalled = false;
};

}  // namespace quillora
