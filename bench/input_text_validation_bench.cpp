// Cost of the e-mail check: an everyday address, an internationalised one, and the
// costliest texts we found, which the matcher's step bounds stop.
#include <benchmark/benchmark.h>

#include <string>

#include "quillora/accounts/input_text_validation.h"

namespace {

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

void IsValidEmail(benchmark::State& state, const std::string& email) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(quillora::InputTextValidation::IsValidEmail(email));
    }
}

BENCHMARK_CAPTURE(IsValidEmail, Everyday, std::string("first.last@mail.example.com"));
BENCHMARK_CAPTURE(IsValidEmail, InternationalDomain, std::string("user@mail.bücher.de"));
BENCHMARK_CAPTURE(IsValidEmail, LongLocalPart, std::string(10'000, 'a') + "@example.com");
BENCHMARK_CAPTURE(IsValidEmail, BacktrackingLabels, "9@" + std::string(10'000, 'a') + "@x.com");
BENCHMARK_CAPTURE(IsValidEmail, DottedLocalPart, Repeat("a.", 5'000) + "@");
BENCHMARK_CAPTURE(IsValidEmail, AtSignsBeforeLineBreak, std::string(10'000, '@') + "\nx");

}  // namespace
