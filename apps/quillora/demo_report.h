#pragma once
// report.html of a demo run: the verdict, the figures per device and in
// total, the shared link with a picture of its web page, and each device's
// steps with their screenshots, printed lines and the viewer's recording.
// Plain HTML and CSS in one file beside the pictures it shows; every value in
// it is escaped.
#include <string>
#include <vector>

#include "apps/quillora/device_record.h"

namespace quillora {

struct DemoReport {
    // In the order they ran; each one's files are below its role's folder.
    std::vector<DeviceRecord> devices;
    std::vector<std::string> problems;  // of the run, beyond the devices' steps
    bool passed = false;
    double realSeconds = 0.0;  // the whole run
    std::string link;
    std::string linkPageShot;  // relative to the output folder; "" for none
    std::string linkPageNote;  // why there is none
};

std::string ReportHtml(const DemoReport& report);

// "1.2 MB", "860 B": sizes as a person reads them.
std::string ReadableBytes(std::uint64_t bytes);

}  // namespace quillora
