#pragma once
// A picture of the page a short link opens on our service (/l/<suffix>), as a
// person without the app sees it in a browser: headless Chromium, once the
// book on it has shown its cover.
#include <filesystem>
#include <optional>
#include <string>

namespace quillora {

// The service's page for `shortLink`, whatever domain the link was made on;
// nothing when the link has no suffix a link of ours has.
std::optional<std::string> LinkPageAddress(const std::string& shortLink,
                                           const std::string& serviceBaseUrl);

// The error text when no picture was taken.
std::optional<std::string> ShootLinkPage(const std::string& pageAddress,
                                         const std::filesystem::path& png);

}  // namespace quillora
