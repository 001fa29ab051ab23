// check_includes ROOT RULES: prints every wrong link and include, and fails if there is one.
#include <fstream>
#include <iostream>

#include "tests/layers/include_check.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: check_includes REPOSITORY_ROOT INCLUDE_RULES\n";
        return 2;
    }
    std::ifstream rules(argv[2]);
    if (!rules) {
        std::cerr << "cannot read " << argv[2] << "\n";
        return 2;
    }
    const auto targets = layers::ReadIncludeRules(rules);
    auto messages = layers::CheckLinks(targets);
    for (auto& message : layers::CheckIncludes(argv[1], targets)) messages.push_back(message);
    for (const auto& message : messages) std::cout << message << "\n";
    return messages.empty() ? 0 : 1;
}
