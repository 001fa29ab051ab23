/*
 * Builds the demo's report as one HTML page held in a string: the verdict and problems first, then
 * a table of figures, the shared link and a section for each phone with its steps. ReportHtml puts
 * the parts together in page order, and each helper returns a finished piece of markup without
 * changing the report. Texts from the report, such as titles, printed lines and paths, go through
 * EscapeHtml where they enter the markup. Links and pictures are relative, so the page works only
 * in the output folder, beside the phones' folders.
 */
#include "apps/quillora/demo_report.h"

#include <fmt/format.h>

#include "server/preview_page.h"

namespace quillora {
namespace {

using Outcome = StepRunner::Result::Outcome;
using server::EscapeHtml;

// The class names tie these rules to the markup below. Step uses the outcome's name as a class, so
// renaming an outcome means renaming it here. A passed step has no rule of its own: the plain
// .step and .badge colours are the green ones, which .failed and .skipped override.
constexpr const char* kStyle = R"(
body { margin: 0; font: 15px/1.45 system-ui, sans-serif; color: #1f2430; background: #f3f1ec; }
main { max-width: 1100px; margin: 0 auto; padding: 24px 20px 48px; }
h1 { margin: 0 0 4px; font-size: 28px; }
h2 { margin: 36px 0 12px; font-size: 21px; border-bottom: 2px solid #d9d4c7; padding-bottom: 4px; }
h3 { margin: 0; font-size: 16px; }
a { color: #2b5fb3; }
.verdict { display: inline-block; margin: 8px 0 0; padding: 6px 14px; border-radius: 6px;
  font-weight: 600; color: #fff; }
.verdict.passed { background: #2f8a4c; }
.verdict.failed { background: #b73a32; }
nav { margin: 10px 0 0; }
nav a { margin-right: 14px; }
.problems { color: #b73a32; font-weight: 600; }
table { border-collapse: collapse; background: #fff; border-radius: 8px; overflow: hidden;
  box-shadow: 0 1px 3px rgba(0,0,0,.12); }
th, td { padding: 7px 14px; text-align: right; border-bottom: 1px solid #ece8df; }
th:first-child, td:first-child { text-align: left; }
thead th { background: #e6e1d6; font-weight: 600; }
tr.total td { font-weight: 700; border-bottom: none; }
.link { display: flex; gap: 24px; align-items: flex-start; flex-wrap: wrap; }
.link .address { word-break: break-all; font-family: ui-monospace, monospace; font-size: 14px; }
.page-shot { width: 260px; border: 1px solid #cfc9bb; border-radius: 10px; background: #fff; }
ol.steps { list-style: none; padding: 0; margin: 0; counter-reset: step; }
.step { background: #fff; border-radius: 8px; margin: 0 0 12px; padding: 12px 16px;
  box-shadow: 0 1px 3px rgba(0,0,0,.12); border-left: 6px solid #2f8a4c; }
.step.failed { border-left-color: #b73a32; }
.step.skipped { border-left-color: #a8a290; color: #6d685b; }
.step h3 .number { color: #6d685b; margin-right: 6px; }
.badge { float: right; font-size: 12px; font-weight: 600; text-transform: uppercase;
  padding: 2px 8px; border-radius: 10px; background: #e3f1e6; color: #2f8a4c; }
.failed .badge { background: #f7e1df; color: #b73a32; }
.skipped .badge { background: #ecebe6; color: #6d685b; }
.failure { color: #b73a32; margin: 6px 0 0; font-weight: 600; }
.shots { display: flex; flex-wrap: wrap; gap: 10px; margin: 10px 0 0; }
.shots figure { margin: 0; width: 128px; }
.shots img { width: 128px; border: 1px solid #cfc9bb; border-radius: 6px; display: block; }
.shots figcaption { font-size: 11px; color: #6d685b; word-break: break-all; }
details { margin: 8px 0 0; }
summary { cursor: pointer; color: #4e4a40; font-size: 13px; }
pre { background: #f7f5f0; padding: 8px 10px; border-radius: 6px; overflow-x: auto;
  font-size: 12.5px; margin: 6px 0 0; }
video { width: 320px; border-radius: 10px; background: #000; }
)";

// Returns plain text, also for a role it does not know, so callers have to escape it.
std::string DeviceTitle(const std::string& role) {
    if (role == "creator") return "The creator's phone";
    if (role == "viewer") return "The viewer's phone";
    return "Device " + role;
}

// Shared by the phones' rows and the total row, so their columns cannot drift apart; a new column
// also needs a heading in Figures. Times are rounded to one decimal: 12.34 becomes "12.3 s".
std::string FiguresRow(const std::string& name, int passed, std::size_t steps, int frames,
                       double frameSeconds, double realSeconds, std::uint64_t up,
                       std::uint64_t down, bool total) {
    return fmt::format(
        "<tr{}><td>{}</td><td>{} of {}</td><td>{}</td><td>{:.1f} s</td><td>{:.1f} s</td>"
        "<td>{}</td><td>{}</td></tr>\n",
        total ? " class=\"total\"" : "", EscapeHtml(name), passed, steps, frames, frameSeconds,
        realSeconds, EscapeHtml(ReadableBytes(up)), EscapeHtml(ReadableBytes(down)));
}

std::string Figures(const DemoReport& report) {
    std::string html =
        "<h2>Figures</h2>\n<table>\n<thead><tr><th>Device</th><th>Steps passed</th>"
        "<th>Frames</th><th>Frame time</th><th>Real time</th><th>Bytes up</th>"
        "<th>Bytes down</th></tr></thead>\n<tbody>\n";
    int passed = 0;
    std::size_t steps = 0;
    int frames = 0;
    double frameSeconds = 0.0;
    std::uint64_t up = 0;
    std::uint64_t down = 0;
    for (const auto& device : report.devices) {
        html += FiguresRow(DeviceTitle(device.role), device.Passed(), device.steps.size(),
                           device.frames, device.frameSeconds, device.realSeconds, device.bytesUp,
                           device.bytesDown, false);
        passed += device.Passed();
        steps += device.steps.size();
        frames += device.frames;
        frameSeconds += device.frameSeconds;
        up += device.bytesUp;
        down += device.bytesDown;
    }
    // Real time is the one figure that is not a sum. With phones that took 40 s and 30 s in a run
    // of 75 s, the row shows 75.0 s, which includes the time outside the phones.
    html += FiguresRow("Total (the whole run's real time)", passed, steps, frames, frameSeconds,
                       report.realSeconds, up, down, true);
    return html + "</tbody>\n</table>\n";
}

std::string SharedLink(const DemoReport& report) {
    std::string html = "<h2>The shared link</h2>\n<div class=\"link\">\n";
    // The picture and the link are tested separately, as a link can exist without a picture of its
    // page.
    if (!report.linkPageShot.empty()) {
        html += fmt::format(
            "<a href=\"{0}\"><img class=\"page-shot\" src=\"{0}\" alt=\"The "
            "link's web page\"></a>\n",
            EscapeHtml(report.linkPageShot));
    }
    html += "<div>\n";
    if (report.link.empty()) {
        html += "<p>No link was shared.</p>\n";
    } else {
        html += fmt::format("<p class=\"address\">{}</p>\n", EscapeHtml(report.link));
        // The note tells why there is no picture, so it appears only when a link was shared and
        // the picture is missing.
        html += report.linkPageShot.empty()
                    ? fmt::format("<p>No picture of its page: {}</p>\n",
                                  EscapeHtml(report.linkPageNote))
                    : "<p>Its web page, as a person without the app sees it in a browser.</p>\n";
    }
    return html + "</div>\n</div>\n";
}

// `number` counts from 1 within the phone. The failure text, the shots and the printed lines each
// appear only if the step has them, so a skipped step usually shrinks to its title and badge.
std::string Step(const DeviceRecord& device, const DeviceStep& step, std::size_t number) {
    const std::string outcome = OutcomeName(step.result.outcome);
    std::string html = fmt::format(
        "<li class=\"step {0}\"><span class=\"badge\">{0}</span><h3><span "
        "class=\"number\">{1}.</span>{2}</h3>\n",
        outcome, number, EscapeHtml(step.result.title));
    if (!step.result.failure.empty()) {
        html += fmt::format("<p class=\"failure\">{}</p>\n", EscapeHtml(step.result.failure));
    }
    if (!step.shots.empty()) {
        html += "<div class=\"shots\">\n";
        for (const auto& shot : step.shots) {
            // Shots are named relative to the phone's folder, which is called after its role:
            // "shots/a.png" of the viewer becomes "viewer/shots/a.png" as seen from the report.
            const std::string file = EscapeHtml(device.role + "/" + shot);
            html += fmt::format(
                "<figure><a href=\"{0}\"><img src=\"{0}\" alt=\"{1}\" loading=\"lazy\"></a>"
                "<figcaption>{1}</figcaption></figure>\n",
                file, EscapeHtml(shot));
        }
        html += "</div>\n";
    }
    if (!step.lines.empty()) {
        std::string lines;
        // Each line is escaped on its own and gets its newline back, which the pre element shows
        // as a line break.
        for (const auto& line : step.lines) lines += EscapeHtml(line) + "\n";
        html += fmt::format(
            "<details><summary>What it printed ({} lines)</summary><pre>{}</pre>"
            "</details>\n",
            step.lines.size(), lines);
    }
    return html + "</li>\n";
}

std::string Device(const DeviceRecord& device) {
    // The role is the section's id and the target of the "#creator" style links in the page's
    // navigation, so two devices with one role would share a target.
    std::string html = fmt::format("<h2 id=\"{}\">{}</h2>\n", EscapeHtml(device.role),
                                   EscapeHtml(DeviceTitle(device.role)));
    html += fmt::format(
        "<p>{} of {} steps passed; {} frames ({:.1f} s of frame time) in {:.1f} s; {} up, {} "
        "down. Its log: <a href=\"{}\">{}</a>.</p>\n",
        device.Passed(), device.steps.size(), device.frames, device.frameSeconds,
        device.realSeconds, EscapeHtml(ReadableBytes(device.bytesUp)),
        EscapeHtml(ReadableBytes(device.bytesDown)), EscapeHtml(device.role + "/quillora.log"),
        EscapeHtml(device.role + "/quillora.log"));
    // An empty name means that nothing was recorded or that the copy failed; the player is then
    // left out.
    if (!device.recording.empty()) {
        html += fmt::format(
            "<p>What it recorded:</p>\n<video controls preload=\"metadata\" src=\"{}\"></video>\n",
            EscapeHtml(device.role + "/" + device.recording));
    }
    html += "<ol class=\"steps\">\n";
    for (std::size_t i = 0; i < device.steps.size(); ++i) {
        html += Step(device, device.steps[i], i + 1);
    }
    return html + "</ol>\n";
}

}  // namespace

std::string ReadableBytes(std::uint64_t bytes) {
    if (bytes < 1000) return fmt::format("{} B", bytes);
    if (bytes < 1000 * 1000) return fmt::format("{:.1f} kB", static_cast<double>(bytes) / 1e3);
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / 1e6);
}

std::string ReportHtml(const DemoReport& report) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>Quillora demo</title>\n<style>";
    // Appended as it is and not passed through fmt::format, which would take the braces of the
    // style rules for its own placeholders.
    html += kStyle;
    html += "</style>\n</head>\n<body>\n<main>\n<h1>Quillora demo: two phones, one book</h1>\n";
    // The verdict is taken from the report and not worked out again from the steps, since a run
    // can also fail for reasons outside them; the problems below name those.
    html += fmt::format("<p class=\"verdict {}\">{}</p>\n", report.passed ? "passed" : "failed",
                        report.passed ? "Every step passed" : "The run failed");
    for (const auto& problem : report.problems) {
        html += fmt::format("<p class=\"problems\">{}</p>\n", EscapeHtml(problem));
    }
    html += "<nav>";
    for (const auto& device : report.devices) {
        html += fmt::format("<a href=\"#{}\">{}</a> ", EscapeHtml(device.role),
                            EscapeHtml(DeviceTitle(device.role)));
    }
    html += "</nav>\n";
    html += Figures(report);
    html += SharedLink(report);
    for (const auto& device : report.devices) html += Device(device);
    // Both files are expected beside the page under these names, whether or not the run passed.
    html +=
        "<p><a href=\"report.txt\">Everything printed</a> · <a href=\"backend.log\">The "
        "backend's log</a></p>\n</main>\n</body>\n</html>\n";
    return html;
}

}  // namespace quillora
