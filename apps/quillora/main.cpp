// The app: `quillora demo` runs the main job headless.
#include <cstdio>
#include <string>

#include "platform/engine/debug.h"
#include "platform/engine/settings.h"

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "demo";
    if (command != "demo") {
        std::fprintf(stderr, "usage: quillora demo\n");
        return 2;
    }
    engine::Debug::Log("Settings: " + engine::Settings::Current().ToJsonText());
    return 0;
}
