#include "platform/device/share_sheet.h"

#include "platform/engine/debug.h"

namespace device {
namespace {

std::vector<SharedText>& Sheet() {
    static std::vector<SharedText> shared;
    return shared;
}

}  // namespace

void ShareSheet::Share(const std::string& text, const std::string& title) {
    Sheet().push_back({text, title});
    engine::Debug::Log("Share sheet \"" + title + "\": " + text);
}

const std::vector<SharedText>& ShareSheet::Shared() {
    return Sheet();
}

void ShareSheet::Clear() {
    Sheet().clear();
}

}  // namespace device
