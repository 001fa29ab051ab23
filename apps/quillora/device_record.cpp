/*
 * Writes a device's record as indented JSON and reads it back under the same keys. The reader
 * takes a record whole or not at all: a missing key, a wrong type, an unknown outcome or a path
 * that leaves the folder throws inside one try block and ends as an error text. Outcomes travel as
 * words, and both directions go through OutcomeName, so the spelling lives in one place.
 */
#include "apps/quillora/device_record.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "protocol/atomic_file.h"

namespace quillora {
namespace {

using Outcome = StepRunner::Result::Outcome;
using nlohmann::json;

// The report links these files: none may point outside the device's folder.
bool StaysInside(const std::string& path) {
    const std::filesystem::path relative(path);
    if (path.empty() || relative.is_absolute()) return false;
    // Whole path parts are compared, so "shots/../../x" is refused while a file called "a..b.png"
    // passes. A path such as "a/../b" is refused too, although it would end up inside.
    for (const auto& part : relative) {
        if (part == "..") return false;
    }
    return true;
}

// Compares the word with the written name of each outcome listed here. A new outcome needs an
// entry in this list as well as in OutcomeName, or records holding it are refused on reading.
std::optional<Outcome> OutcomeNamed(const std::string& name) {
    for (auto outcome : {Outcome::Passed, Outcome::Failed, Outcome::Skipped}) {
        if (name == OutcomeName(outcome)) return outcome;
    }
    return std::nullopt;
}

}  // namespace

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Passed:
            return "passed";
        case Outcome::Failed:
            return "failed";
        case Outcome::Skipped:
            return "skipped";
    }
    // Reached only by a value without a case above, which then counts as a failure.
    return "failed";
}

// Skipped steps do not count, so two passed and one skipped give 2 of 3 and AllPassed() is false.
int DeviceRecord::Passed() const {
    int passed = 0;
    for (const auto& step : steps) passed += step.result.outcome == Outcome::Passed ? 1 : 0;
    return passed;
}

std::optional<std::string> WriteDeviceRecord(const DeviceRecord& record,
                                             const std::filesystem::path& file) {
    json steps = json::array();
    for (const auto& step : record.steps) {
        steps.push_back({{"title", step.result.title},
                         {"outcome", OutcomeName(step.result.outcome)},
                         {"failure", step.result.failure},
                         {"lines", step.lines},
                         {"shots", step.shots}});
    }
    // ReadDeviceRecord fetches each of these keys with at(), which throws when one is absent, so a
    // key renamed here must be renamed there too.
    const json document = {{"role", record.role},
                           {"steps", steps},
                           {"frames", record.frames},
                           {"frameSeconds", record.frameSeconds},
                           {"realSeconds", record.realSeconds},
                           {"bytesUp", record.bytesUp},
                           {"bytesDown", record.bytesDown},
                           {"link", record.link},
                           {"recording", record.recording}};
    // Invalid UTF-8 in a printed line (a name typed in) is replaced, not fatal.
    const std::string text = document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    return protocol::WriteFileAtomically(
        file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::optional<DeviceRecord> ReadDeviceRecord(const std::filesystem::path& file,
                                             std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "no record " + file.string();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, broken or empty text gives a discarded value. That is not an
    // object, so the first check in the try block refuses it.
    const json document = json::parse(text.str(), nullptr, false);
    try {
        if (!document.is_object()) throw std::invalid_argument("not a JSON object");
        DeviceRecord record;
        record.role = document.at("role").get<std::string>();
        record.frames = document.at("frames").get<int>();
        record.frameSeconds = document.at("frameSeconds").get<double>();
        record.realSeconds = document.at("realSeconds").get<double>();
        record.bytesUp = document.at("bytesUp").get<std::uint64_t>();
        record.bytesDown = document.at("bytesDown").get<std::uint64_t>();
        record.link = document.at("link").get<std::string>();
        record.recording = document.at("recording").get<std::string>();
        // An empty name means no recording was made. It has to bypass StaysInside, which refuses
        // empty paths.
        if (!record.recording.empty() && !StaysInside(record.recording)) {
            throw std::invalid_argument("the recording is outside the device's folder");
        }
        for (const auto& step : document.at("steps")) {
            DeviceStep read;
            read.result.title = step.at("title").get<std::string>();
            const auto outcome = OutcomeNamed(step.at("outcome").get<std::string>());
            if (!outcome) throw std::invalid_argument("a step with an unknown outcome");
            read.result.outcome = *outcome;
            read.result.failure = step.at("failure").get<std::string>();
            read.lines = step.at("lines").get<std::vector<std::string>>();
            read.shots = step.at("shots").get<std::vector<std::string>>();
            // Screenshots have no such empty form: an entry of "" makes the whole record invalid.
            for (const auto& shot : read.shots) {
                if (!StaysInside(shot)) {
                    throw std::invalid_argument("a screenshot outside the device's folder");
                }
            }
            record.steps.push_back(std::move(read));
        }
        return record;
    } catch (const std::exception& e) {
        error = file.string() + " is not a device's record: " + e.what();
        return std::nullopt;
    }
}

}  // namespace quillora
