/*
 * Drives the app through its start-up flow with a StepRunner and compares what happens with the
 * panels shown, the signed-in user, the saved flags and the files on disk. WalkThroughStartup
 * lists the steps, and a step begins on the panels the one before it left open, so their order
 * cannot be changed freely. One DemoUser runs through them: EditName changes its name, and the
 * later sign-in expects the new one. Whether the backend holds the demo album decides both how
 * Tutorial ends and which book count MyAccount expects. The viewer walkthrough reuses
 * FillInSignUp.
 */
#include "apps/quillora/startup_walkthrough.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "apps/quillora/ar_walkthrough.h"
#include "platform/engine/application.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/time.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/text.h"
#include "quillora/accounts/auth_manager.h"
#include "quillora/accounts/field_look.h"
#include "quillora/albums/album_data.h"
#include "quillora/albums/album_manager.h"
#include "quillora/app/master_view.h"
#include "quillora/core/local_saver.h"
#include "scenes/main_scene.h"
#include "scenes/scene_lookup.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDemoAlbumId = "demo_album2";
// The cover and the twelve pages.
constexpr int kDemoAlbumFiles = 13;

// A page is a picture or a video.
bool DemoAlbumUnpacked() {
    // The cover must be 0.jpg, while pages 1 to 12 may each be a .jpg or a .mp4, so a single
    // missing page makes the whole album count as not unpacked.
    const fs::path folder = engine::Application::PersistentDataPath() / "albums" / kDemoAlbumId;
    if (!fs::is_regular_file(folder / "0.jpg")) return false;
    for (int page = 1; page < kDemoAlbumFiles; ++page) {
        if (!fs::is_regular_file(folder / fmt::format("{}.jpg", page)) &&
            !fs::is_regular_file(folder / fmt::format("{}.mp4", page))) {
            return false;
        }
    }
    return true;
}

// Measures the delay between two events, the album's files being complete and the splash going,
// and expects one second between them. Both times are frame time, so the result does not depend on
// how fast the machine draws.
void FirstStart(StepRunner& steps, const PanelJournal& journal) {
    // The frame time at which the album's files were first all there.
    float unpackedAt = -1.0f;
    // The condition also does the measuring: it looks for the files before it asks about the
    // splash, so files completed on the very frame the splash goes still get a time. Once the time
    // is set the folder is no longer searched, which saves up to 25 file lookups a frame (the
    // cover, and two names for each of twelve pages).
    steps.WaitFor("the splash goes", [&] {
        if (unpackedAt < 0.0f && DemoAlbumUnpacked()) unpackedAt = engine::Time::CurrentTime();
        return journal.LastTime("Splash", false) >= 0.0f;
    });
    // A time still at -1 means the files were never seen complete while the splash was up. The
    // subtraction below needs this check, as it would otherwise count from -1.
    steps.Check(unpackedAt >= 0.0f, "the splash went but the demo album was not unpacked");
    const float splashGone = journal.LastTime("Splash", false);
    steps.Say(
        fmt::format("demo album unpacked into albums/{} at {:.2f} s; splash gone {:.2f} s later",
                    kDemoAlbumId, unpackedAt, splashGone - unpackedAt));
    // The wait is one second of frame time, so it ends on the first frame at or after it.
    const float wait = splashGone - unpackedAt;
    // The lower bound gives a millisecond for float rounding, the upper one two frames for the
    // granularity of both readings. At 30 frames per second a frame is about 0.033 s, so waits
    // from 0.999 s to just under 1.067 s pass.
    steps.Check(wait >= 1.0f - 1e-3f && wait < 1.0f + 2.0f * engine::Time::DeltaTime(),
                fmt::format("the splash went {:.3f} s after the unpacking, not 1 s", wait));
    steps.ExpectShown({"Menu", "CreateAccount", "Tutorial"});
    steps.Check(!LocalSaver::GetBool(LocalSaver::SaverVar::FirstStart),
                "FirstStart is still set after the first start");
}

// Shared by sign-up and sign-in. It waits for the login first and compares the name and e-mail
// afterwards, so another user's session fails at once with both identities in the message instead
// of running into the time limit.
void WaitSignedIn(StepRunner& steps, const DemoUser& user) {
    steps.WaitFor("signed in", [] { return AuthManager::IsRecentLogin(); });
    steps.Check(AuthManager::UserName() == user.name && AuthManager::UserEmail() == user.email,
                fmt::format("signed in as {} <{}>, not {} <{}>", AuthManager::UserName(),
                            AuthManager::UserEmail(), user.name, user.email));
    steps.Say(
        fmt::format("signed in as {} <{}>", AuthManager::UserName(), AuthManager::UserEmail()));
}

// The tutorial's demo button: the download screen reads the album's record
// (its files were unpacked at the first start) and opens the book in AR,
// signed out as the user still is; the user places it and closes it.
void Tutorial(StepRunner& steps, PanelShots& shots, bool demoAlbumOnBackend) {
    // A failed check ends the step, so the lines after this one use the pointer without testing it
    // again. The same holds for the other checks on pointers in these steps.
    auto* startup = engine::SceneManager::ActiveScene().FindObjectOfType<MasterView>();
    steps.Check(startup != nullptr, "the scene has no start-up flow");
    std::vector<std::string> launched;
    // The handler writes into the local list above, which is compared as a whole after the tap: no
    // launch, a second launch or another album's id all fail.
    auto launch =
        startup->DemoLaunch.Connect([&](const std::string& id) { launched.push_back(id); });
    steps.Tap("Tutorial/OpenDemo");
    steps.Check(
        launched == std::vector<std::string>{kDemoAlbumId},
        fmt::format("the demo button opened {} albums, not {}", launched.size(), kDemoAlbumId));
    steps.Say(fmt::format("the demo album {} is opened", kDemoAlbumId));
    steps.ExpectShown({"Menu", "CreateAccount", "LoadDeeplink"});
    steps.Check(!LocalSaver::GetBool(LocalSaver::SaverVar::Tutorial),
                "the tutorial is still due after it was seen");
    // Without a record on the backend this is a valid ending, not a failure: the screen must say
    // so, and Back leads to the panels the sign-up step starts from. No book is opened in AR then,
    // which is why MyAccount expects a count of 0.
    if (!demoAlbumOnBackend) {
        steps.WaitFor("the album said to be missing", [] {
            return scenes::FindControl("LoadDeeplink/NotAvailable")->ActiveSelf();
        });
        steps.Say("the backend holds no record of the demo album: not available");
        steps.Tap("LoadDeeplink/Back");
        steps.ExpectShown({"Menu", "CreateAccount"});
        return;
    }
    steps.WaitFor("the book ready to open",
                  [] { return scenes::FindControl("LoadDeeplink/Ready")->ActiveSelf(); });
    const auto album = AlbumManager::Instance()->AlbumTemp();
    steps.Check(album && album->Id() == kDemoAlbumId, "the download screen holds another album");
    int pages = 0;
    // Counts the pages whose media address starts with "http", which "https" does as well. rfind
    // with position 0 tests the start of the string alone, so an address with "http" further in is
    // not counted. The cover is left out, hence 12 and not 13.
    for (int page = 1; page <= 12; ++page) {
        const auto read = album->GetPage(page);
        if (read && read->urlMedia.rfind("http", 0) == 0) ++pages;
    }
    steps.Say(fmt::format("its record: \"{}\", {} pages with download addresses, supported: {}",
                          album->CoverTitle(), pages, album->IsAlbumSupported() ? "yes" : "no"));
    steps.Check(pages == 12 && album->IsAlbumSupported(),
                "the demo album's record is not a complete album of this build");
    steps.Tap("LoadDeeplink/Ready");
    // The create-account panel waits, put away under the AR screen.
    steps.ExpectShown({"Menu", "CreateAccount", "ARView"});
    FindTableAndPlaceBook(steps, &shots);
    steps.Tap("ARView/Close");
    steps.ExpectShown({"Menu", "CreateAccount"});
}

// Reads the three fields before checking them, so the report shows what the panel says even when a
// check then fails. `demoBookClosed` tells whether the tutorial got as far as opening and closing
// the book.
void MyAccount(StepRunner& steps, const DemoUser& user, bool demoBookClosed) {
    steps.Tap("Menu/Account");
    steps.ExpectShown({"Menu", "MyAccount"});
    const std::string count = steps.TextOf("MyAccount/BookCount");
    const std::string name = steps.TextOf("MyAccount/Name");
    const std::string email = steps.TextOf("MyAccount/Email");
    steps.Say(fmt::format("my account: \"{}\", \"{}\", \"{}\"", name, email, count));
    steps.Check(name == user.name && email == user.email,
                fmt::format("my account shows {} <{}>", name, email));
    // The demo book closed in AR joined the list, as every book closed there does.
    const std::string expected = demoBookClosed ? "Quilloras: 1" : "Quilloras: 0";
    steps.Check(count == expected, "a new account counts " + count + ", not " + expected);
}

// The user gives the account a fuller name; it is saved and shown back.
void EditName(StepRunner& steps, DemoUser& user) {
    // The new name extends the old one, so it is sure to differ from it and the wait below cannot
    // end on the name the account already had.
    const std::string name = user.name + " Ortiz";
    steps.Tap("MyAccount/Edit");
    steps.Type("MyAccount/Name", name);
    steps.Tap("MyAccount/Save");
    steps.WaitFor("the new name saved", [&] { return AuthManager::UserName() == name; });
    steps.Check(steps.TextOf("MyAccount/Name") == name,
                "my account shows " + steps.TextOf("MyAccount/Name") + " after the save");
    steps.Check(steps.TextOf("MyAccount/Password") == "**********",
                "the password field does not show the mask after a save");
    steps.Say(fmt::format("my account: the name is now \"{}\"", name));
    // The steps share this user, and the later sign-in compares the account with it. Without the
    // update that step would look for the old name and fail.
    user.name = name;
}

void SignOut(StepRunner& steps) {
    steps.Tap("MyAccount/LogOut");
    steps.WaitFor("signed out", [] { return !AuthManager::IsRecentLogin(); });
    // The account panels stay in the list under LogOut. DevelopmentLogin expects this same list
    // after its cancel, which shows that backing out changed nothing.
    steps.ExpectShown({"Menu", "CreateAccount", "MyAccount", "LogOut"});
}

// No social network on this machine: its button opens the development
// provider's page, which suggests this device's own identity. The user backs out.
void DevelopmentLogin(StepRunner& steps, const PanelJournal& journal) {
    steps.Tap("LogOut/Facebook");
    // ShownNow lists panels in drawing order, so the last one is on top. The test for an empty
    // list comes first because back() on an empty vector is undefined.
    steps.WaitFor("the development login page on top", [&] {
        const auto shown = journal.ShownNow();
        return !shown.empty() && shown.back() == "DevLogin";
    });
    const std::string offer = steps.TextOf("DevLogin/Continue/Label");
    steps.Check(offer.rfind("Continue as dev-", 0) == 0,
                "the page offers \"" + offer + "\", not this device's identity");
    // The identity is random per device: the report names it only by its kind.
    steps.Say("the development login page offers this device's own identity; the user backs out");
    steps.Tap("DevLogin/Cancel");
    steps.ExpectShown({"Menu", "CreateAccount", "MyAccount", "LogOut"});
    steps.Check(!AuthManager::IsRecentLogin(), "signed in although the login was cancelled");
}

void SignIn(StepRunner& steps, const PanelJournal& journal, const DemoUser& user) {
    steps.Tap("LogOut/SignIn");
    steps.WaitFor("the login panel on top", [&] {
        const auto shown = journal.ShownNow();
        return !shown.empty() && shown.back() == "Login";
    });
    steps.Type("Login/Email", user.email);
    // A slip first: the service refuses it and the panel marks the password.
    steps.Type("Login/Password", user.password + "x", true);
    steps.Tap("Login/SignIn");
    // The mark is recognised by the colour of the field's text, which must equal the wrong look's
    // colour exactly. The field is looked up again on each call, and a missing one counts as not
    // marked yet.
    steps.WaitFor("the wrong password marked", [] {
        auto* field = scenes::Control<engine::InputField>("Login/Password");
        return field && field->TextComponent()->GetColor() == kWrongLook.text;
    });
    steps.Check(!AuthManager::IsRecentLogin(), "signed in with a wrong password");
    steps.Say("a wrong password: the login panel marks it and stays");
    // The e-mail is not typed again: this attempt relies on the field still holding it from the
    // first one. The last argument keeps the password out of the printed report.
    steps.Type("Login/Password", user.password, true);
    steps.Tap("Login/SignIn");
    WaitSignedIn(steps, user);
    steps.ExpectShown({"Menu"});
}

// The app starts again (a scene reload, as a received link makes it); the
// session is kept, the tutorial was seen.
void SecondStart(StepRunner& steps, PanelJournal& journal, const DemoUser& user) {
    steps.Say("the app starts again");
    engine::SceneManager::LoadScene(scenes::kMainSceneName);
    journal.Watch();
    // Remembers how long the journal is, so that the wait looks at later entries alone. The first
    // start's hiding of the splash may still be recorded and would otherwise end the wait
    // immediately. An index is used because it stays valid when the vector grows, which an
    // iterator may not.
    const std::size_t mark = journal.Entries().size();
    steps.WaitFor("the splash goes", [&] {
        const auto& entries = journal.Entries();
        return std::any_of(entries.begin() + static_cast<std::ptrdiff_t>(mark), entries.end(),
                           [](const auto& e) { return e.panel == "Splash" && !e.shown; });
    });
    steps.ExpectShown({"Menu"});
    steps.Check(AuthManager::IsRecentLogin() && AuthManager::UserEmail() == user.email,
                "the second start is not signed in as " + user.email);
}

}  // namespace

// Ends as soon as the user is signed in and says nothing about the panel that follows, because
// that depends on the caller: SignUp expects the menu, while the viewer walkthrough expects the AR
// screen with the book.
void FillInSignUp(StepRunner& steps, const DemoUser& user) {
    steps.Type("CreateAccount/Name", user.name);
    steps.Type("CreateAccount/Email", user.email);
    steps.Type("CreateAccount/Password", user.password, true);
    steps.Tap("CreateAccount/Terms");
    steps.Tap("CreateAccount/Create");
    WaitSignedIn(steps, user);
}

void SignUp(StepRunner& steps, const DemoUser& user) {
    FillInSignUp(steps, user);
    steps.ExpectShown({"Menu"});
}

// `user` is taken by value, so the name change made by EditName reaches the later steps here but
// not the caller's copy.
void WalkThroughStartup(StepRunner& steps, PanelJournal& journal, PanelShots& shots, DemoUser user,
                        bool demoAlbumOnBackend) {
    steps.Step("First start: splash, menu and tutorial, the demo album unpacked",
               [&] { FirstStart(steps, journal); });
    steps.Step("Tutorial: the demo book", [&] { Tutorial(steps, shots, demoAlbumOnBackend); });
    steps.Step("Account creation", [&] { SignUp(steps, user); });
    // The backend flag serves as "a demo book was closed in AR", since Tutorial opens the book in
    // just that case.
    steps.Step("My account and its album counter",
               [&] { MyAccount(steps, user, demoAlbumOnBackend); });
    steps.Step("Account edit: a fuller name", [&] { EditName(steps, user); });
    steps.Step("Sign-out", [&] { SignOut(steps); });
    steps.Step("Facebook on the desktop: the development login page",
               [&] { DevelopmentLogin(steps, journal); });
    steps.Step("Sign-in with e-mail: a wrong password, then the right one",
               [&] { SignIn(steps, journal, user); });
    steps.Step("Second start, still signed in: straight to the menu",
               [&] { SecondStart(steps, journal, user); });
}

}  // namespace quillora
