#include "apps/quillora/link_page_shot.h"

#include <algorithm>
#include <cctype>

#include "platform/browser/headless_browser.h"

namespace quillora {
namespace {

// A phone's screen in CSS pixels.
constexpr int kWidth = 412;
constexpr int kHeight = 860;

}  // namespace

std::optional<std::string> LinkPageAddress(const std::string& shortLink,
                                           const std::string& serviceBaseUrl) {
    std::string path = shortLink.substr(0, shortLink.find_first_of("?#"));
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string suffix = path.substr(slash + 1);
    // The suffix goes into an address: only the characters our suffixes have.
    const bool plain = !suffix.empty() && std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
    });
    if (!plain) return std::nullopt;
    return serviceBaseUrl + "/l/" + suffix;
}

std::optional<std::string> ShootLinkPage(const std::string& pageAddress,
                                         const std::filesystem::path& png) {
    browser::HeadlessBrowser page(kWidth, kHeight);
    if (!page.Running()) return "no browser: " + page.Error();
    if (!page.Open(pageAddress)) return "the page did not load: " + page.Error();
    // The book is filled in after the load, from the album's record; a page
    // without one stays the plain preview, which is photographed as it is.
    page.Evaluate(R"(new Promise(done => {
        const shown = () => document.querySelector('#book .leaf.current');
        if (shown()) return done(true);
        new MutationObserver(() => shown() && done(true))
            .observe(document.body, {subtree: true, childList: true, attributes: true});
        setTimeout(() => done(false), 10000);
    }).then(() => Promise.all([...document.images].map(i => i.decode().catch(() => 0)))))");
    if (!page.Screenshot(png)) return "no screenshot: " + page.Error();
    return std::nullopt;
}

}  // namespace quillora
