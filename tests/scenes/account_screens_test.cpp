/*
 * Plays through the account panels of the main scene by typing into fields and tapping controls,
 * with the sign-in service and the social login answered by the test. A test starts signed out
 * with Start or signed in as Ann with StartSignedIn, then compares the panels shown, listed from
 * the bottom up, the requests sent and the looks of the fields. A refusal is prepared in answers,
 * by request kind, before the step that sends the request; in these flows a request without one
 * succeeds if its credentials are right.
 */
#include <gtest/gtest.h>

#include "platform/engine/ui/toggle.h"
#include "quillora/accounts/my_account_view.h"
#include "quillora/albums/album_manager.h"
#include "tests/scenes/main_scene_fixture.h"

namespace quillora::scenes {
namespace {

using testing_support::Answer;
using testing_support::RequestKind;

constexpr engine::Color kRed{1, 0, 0, 1};
constexpr engine::Color kToggleBlue{23 / 255.0f, 119 / 255.0f, 241 / 255.0f, 1.0f};

class AccountScreensTest : public MainSceneTest {
  protected:
    // An empty string leaves its field untouched. Terms is a toggle and the tap flips it, so
    // accept works from a newly started panel, where it is off.
    void FillCreateAccount(const std::string& name, const std::string& email,
                           const std::string& password, bool accept) {
        if (!name.empty()) Type("CreateAccount/Name", name);
        if (!email.empty()) Type("CreateAccount/Email", email);
        if (!password.empty()) Type("CreateAccount/Password", password);
        if (accept) Tap("CreateAccount/Terms");
    }
    // The label and the graphic have different normal colours, blue and black, so a mark on the
    // terms is checked on both.
    static engine::Color TermsLabelColor() {
        return Control<engine::Text>("CreateAccount/Terms/Label")->GetColor();
    }
    static engine::Color TermsGraphicColor() {
        return Control<engine::Toggle>("CreateAccount/Terms")->GetGraphic()->GetColor();
    }
};

TEST_F(AccountScreensTest, ASignedOutStartOpensCreateAccountWithEmptyFieldsInTheNormalLook) {
    Start();
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "CreateAccount"}));
    for (const char* field :
         {"CreateAccount/Name", "CreateAccount/Email", "CreateAccount/Password"}) {
        EXPECT_EQ(TextOf(field), "") << field;
        EXPECT_EQ(LookOf(field), kNormal) << field;
    }
}

TEST_F(AccountScreensTest, CreateAccountMarksEveryFailingCheckAndSendsNothing) {
    Start();
    // Three failures at once: no name, five characters of password, terms not accepted. Marks on
    // all three show that checking goes on after the first failure, and the good e-mail shows that
    // marks are set field by field.
    FillCreateAccount("", "ann@example.test", "12345", false);
    Tap("CreateAccount/Create");
    EXPECT_EQ(LookOf("CreateAccount/Name"), kWrong);
    EXPECT_EQ(LookOf("CreateAccount/Email"), kNormal);
    EXPECT_EQ(LookOf("CreateAccount/Password"), kWrong);
    EXPECT_EQ(TermsLabelColor(), kRed);
    EXPECT_EQ(TermsGraphicColor(), kRed);
    EXPECT_EQ(AuthRequests(), Lines{});

    // Touching a field restores only that one; the toggle keeps its mark
    // until its value changes, either way.
    Tap("CreateAccount/Name");
    EXPECT_EQ(LookOf("CreateAccount/Name"), kNormal);
    EXPECT_EQ(LookOf("CreateAccount/Password"), kWrong);
    EXPECT_EQ(TermsLabelColor(), kRed);
    // Turning the toggle on clears both colours. The tap after the checks turns it off again, so
    // Facebook is tried with the terms not accepted.
    Tap("CreateAccount/Terms");
    EXPECT_EQ(TermsLabelColor(), kToggleBlue);
    EXPECT_EQ(TermsGraphicColor(), engine::Color::Black());
    Tap("CreateAccount/Terms");
    Tap("CreateAccount/Facebook");
    EXPECT_EQ(TermsLabelColor(), kRed) << "Facebook too needs the terms accepted";
    EXPECT_TRUE(social->Logins().empty());
}

TEST_F(AccountScreensTest, ARegistrationThatSucceedsClosesTheAccountPanelsSignedIn) {
    Start();
    FillCreateAccount("Bea", "bea@example.test", "bea-secret", true);
    Tap("CreateAccount/Create");
    // Index 0 is Ann's account, so the new one is at 1; its id is not known beforehand and has to
    // be read from the service.
    const std::string bea = backend->Accounts()[1].info.userId;
    // The name does not go with the creation; it follows as a profile update under the new id.
    EXPECT_EQ(AuthRequests(), (Lines{"CreateUser bea@example.test", "UpdateProfile " + bea}));
    EXPECT_EQ(ShownPanels(), Lines{"Menu"});
    EXPECT_TRUE(AuthManager::IsRecentLogin());
    EXPECT_EQ(AuthManager::UserName(), "Bea");
}

TEST_F(AccountScreensTest, RefusalsMarkTheFieldTheServiceNamedAndOthersChangeNothing) {
    struct Case {
        const char* name;
        RequestKind kind;  // the request to refuse
        int code;
        const char* marked;  // "" for none
        const char* status;  // what the panel's status line tells
    };
    for (const auto& c : {
             Case{"e-mail in use", RequestKind::CreateUser, 8, "Email", ""},
             Case{"weak password", RequestKind::CreateUser, 23, "Password", ""},
             Case{"missing password", RequestKind::CreateUser, 38, "Password", ""},
             Case{"network", RequestKind::CreateUser, 19, "", "No connection"},
             Case{"wrong password", RequestKind::SignInWithPassword, 12, "Password", ""},
             Case{"no such user", RequestKind::SignInWithPassword, 14, "",
                  "No account with this e-mail"},
             Case{"throttled", RequestKind::SignInWithPassword, 13, "",
                  "Too many attempts, try later"},
             Case{"offline sign-in", RequestKind::SignInWithPassword, 19, "", "No connection"},
         }) {
        SCOPED_TRACE(c.name);
        // Set before Start, so the refusal is waiting when the request goes out. Each case starts
        // the scene again and so gets empty fields and a toggle that is off.
        answers[c.kind] = {Answer::Fail(c.code, "refused")};
        Start();
        const auto before = AuthRequests().size();
        std::string panel = "CreateAccount";
        if (c.kind == RequestKind::CreateUser) {
            FillCreateAccount("Bea", "bea@example.test", "bea-secret", true);
            Tap("CreateAccount/Create");
        } else {
            panel = "Login";
            Tap("CreateAccount/SignIn");
            Type("Login/Email", "ann@example.test");
            Type("Login/Password", "not-her-password");
            Tap("Login/SignIn");
        }
        // Exactly one more: a refused creation must not be followed by the profile update.
        EXPECT_EQ(AuthRequests().size(), before + 1);
        // Looks at both fields, so a mark on the wrong one shows too. Where marked is "", neither
        // name is equal and both must look normal.
        for (const char* field : {"Email", "Password"}) {
            EXPECT_EQ(LookOf(panel + "/" + field),
                      std::string(field) == c.marked ? kWrong : kNormal)
                << field;
        }
        EXPECT_EQ(ShownPanels().back(), panel) << "the panel stays";
        // A refusal that belongs to a field leaves the status line empty; the others are told
        // there in words.
        EXPECT_EQ(TextOf(panel + "/Status"), c.status);
        if (*c.marked) {
            Tap(panel + "/" + c.marked);
            EXPECT_EQ(LookOf(panel + "/" + c.marked), kNormal) << "touching restores it";
        }
    }
}

TEST_F(AccountScreensTest, LoginChecksTheEmailAndALengthOfSixBeforeSending) {
    struct Case {
        const char* email;
        const char* password;
        Look email_look;
        Look password_look;
    };
    // Five characters fail and six pass, and the e-mail is judged separately, so one field can be
    // marked alone or both together. In the third case the password is long enough, and the bad
    // address by itself holds the request back.
    for (const auto& c : {
             Case{"not-an-address", "1234", kWrong, kWrong},
             Case{"ann@example.test", "12345", kNormal, kWrong},
             Case{"not-an-address", "123456", kWrong, kNormal},
         }) {
        SCOPED_TRACE(std::string(c.email) + " / " + c.password);
        Start();
        Tap("CreateAccount/SignIn");
        Type("Login/Email", c.email);
        Type("Login/Password", c.password);
        Tap("Login/SignIn");
        EXPECT_EQ(LookOf("Login/Email"), c.email_look);
        EXPECT_EQ(LookOf("Login/Password"), c.password_look);
        EXPECT_EQ(AuthRequests(), Lines{});
    }
}

TEST_F(AccountScreensTest, SigningInFromTheLoginPanelClosesEveryAccountPanel) {
    Start();
    Tap("CreateAccount/SignIn");
    // Login opens on top of CreateAccount, which stays below it; a successful sign-in has to close
    // both.
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "CreateAccount", "Login"}));
    Type("Login/Email", "ann@example.test");
    Type("Login/Password", kAnnPassword);
    Tap("Login/SignIn");
    EXPECT_EQ(AuthRequests(), Lines{"SignInWithPassword ann@example.test"});
    EXPECT_EQ(ShownPanels(), Lines{"Menu"});
    EXPECT_EQ(AuthManager::UserId(), "u1");
}

TEST_F(AccountScreensTest, ShowingAPanelAgainEmptiesItsFieldsAndClearsTheirMarks) {
    Start();
    Tap("CreateAccount/SignIn");
    Type("Login/Email", "bad");
    // Two characters are under the minimum of six, so the attempt leaves something to clear: after
    // Back and a second opening, neither text nor marks may remain.
    Type("Login/Password", "12");
    Tap("Login/SignIn");
    Tap("Login/Back");
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "CreateAccount"}));
    Tap("CreateAccount/SignIn");
    EXPECT_EQ(TextOf("Login/Email"), "");
    EXPECT_EQ(TextOf("Login/Password"), "");
    EXPECT_EQ(LookOf("Login/Email"), kNormal);
    EXPECT_EQ(LookOf("Login/Password"), kNormal);
}

TEST_F(AccountScreensTest, TheMenuOpensMyAccountWhenSignedInAndCreateAccountOtherwise) {
    Start();
    Tap("CreateAccount/Later");
    EXPECT_EQ(ShownPanels(), Lines{"Menu"});
    Tap("Menu/Account");
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "CreateAccount"}));

    // Starts over in the same test, now signed in: no account panel opens by itself, and the same
    // menu entry leads to MyAccount.
    StartSignedIn();
    EXPECT_EQ(ShownPanels(), Lines{"Menu"});
    Tap("Menu/Account");
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "MyAccount"}));
}

TEST_F(AccountScreensTest, MyAccountShowsTheUserTheMaskAndTheNumberOfAlbums) {
    StartSignedIn();
    Tap("Menu/Account");
    EXPECT_EQ(TextOf("MyAccount/Name"), "Ann");
    EXPECT_EQ(TextOf("MyAccount/Email"), "ann@example.test");
    // Ten asterisks whatever the length of the password: the next test changes it to one of twelve
    // characters and sees the same ten.
    EXPECT_EQ(TextOf("MyAccount/Password"), "**********");
    EXPECT_EQ(TextOf("MyAccount/BookCount"), "Quilloras: 0");
    EXPECT_TRUE(Control<engine::InputField>("MyAccount/Name")->ReadOnly());
    for (const char* field : {"MyAccount/Name", "MyAccount/Email", "MyAccount/Password"}) {
        EXPECT_EQ(LookOf(field), kNormal) << field;
    }

    Tap("MyAccount/Back");
    for (const char* field : {"MyAccount/Name", "MyAccount/Email", "MyAccount/Password"}) {
        EXPECT_EQ(TextOf(field), "") << field;
    }
    auto* albums = AlbumManager::Instance();
    // Each pair of calls adds one album to the list, so two pairs give 2. The panel must count
    // them when it opens, as they were added after its first showing.
    albums->MakeAlbumTemp();
    albums->CopyAlbumTempToList();
    albums->MakeAlbumTemp();
    albums->CopyAlbumTempToList();
    Tap("Menu/Account");
    EXPECT_EQ(TextOf("MyAccount/BookCount"), "Quilloras: 2");
}

TEST_F(AccountScreensTest, SavingChangesTheNameButNeverMakesTheMaskThePassword) {
    StartSignedIn();
    Tap("Menu/Account");
    Tap("MyAccount/Name");
    EXPECT_EQ(engine::TouchScreenKeyboard::Current(), nullptr) << "read-only until Edit";
    Tap("MyAccount/Edit");
    Type("MyAccount/Name", "Anna");
    Tap("MyAccount/Save");
    EXPECT_TRUE(Control<engine::InputField>("MyAccount/Name")->ReadOnly());
    // The changed name goes out as a profile update. The stored password is still Ann's, which
    // proves that the asterisks in the password field were not sent as a new one.
    EXPECT_EQ(AuthRequests().back(), "UpdateProfile u1");
    EXPECT_EQ(backend->Accounts()[0].secret, kAnnPassword);
    EXPECT_EQ(TextOf("MyAccount/Name"), "Anna");
    EXPECT_EQ(TextOf("MyAccount/Password"), "**********");

    // Touching the mask empties the field for a new password; an edit that
    // ends empty puts the mask back and changes nothing.
    Tap("MyAccount/Password");
    // The field showed the mask until the tap; the keyboard opens on an empty text, so what is
    // typed is not appended to the asterisks.
    EXPECT_EQ(engine::TouchScreenKeyboard::Current()->Text(), "");
    // Ends the edit with nothing typed. The mask has to return, and Save must take it for no
    // change, so the request count stays the same.
    engine::InputSimulator::SubmitKeyboard();
    scene.RunFrames(3);
    EXPECT_EQ(TextOf("MyAccount/Password"), "**********");
    const auto before = AuthRequests().size();
    Tap("MyAccount/Save");
    EXPECT_EQ(AuthRequests().size(), before);

    Type("MyAccount/Password", "ann-secret-2");
    Tap("MyAccount/Save");
    EXPECT_EQ(AuthRequests().back(), "UpdatePassword u1");
    EXPECT_EQ(backend->Accounts()[0].secret, "ann-secret-2");
    EXPECT_EQ(TextOf("MyAccount/Password"), "**********") << "refilled with the mask";
}

TEST_F(AccountScreensTest, ARefusedSaveMarksTheFieldAndKeepsWhatWasTypedInsteadOfTheMask) {
    struct Case {
        const char* name;
        const char* email;  // typed into the e-mail field, "" to leave it
        const char* password;
        std::vector<Answer> answer;  // of the refused request
        RequestKind kind;
        const char* marked;
        // False where the panel's own check stops the change: "abc" has three characters and does
        // not reach the service.
        bool sent;
    };
    for (const auto& c : {
             Case{"short password", "", "abc", {}, RequestKind::UpdatePassword, "Password", false},
             Case{"weak for the service",
                  "",
                  "abcdef",
                  {Answer::Fail(23, "WEAK_PASSWORD")},
                  RequestKind::UpdatePassword,
                  "Password",
                  true},
             Case{"e-mail in use",
                  "bea@example.test",
                  "",
                  {Answer::Fail(8, "EMAIL_EXISTS")},
                  RequestKind::UpdateEmail,
                  "Email",
                  true},
         }) {
        SCOPED_TRACE(c.name);
        answers[c.kind] = c.answer;
        StartSignedIn();
        Tap("Menu/Account");
        const auto before = AuthRequests().size();
        if (*c.email) Type("MyAccount/Email", c.email);
        if (*c.password) Type("MyAccount/Password", c.password);
        Tap("MyAccount/Save");
        EXPECT_EQ(AuthRequests().size(), before + (c.sent ? 1 : 0));
        const std::string field = std::string("MyAccount/") + c.marked;
        EXPECT_EQ(LookOf(field), kWrong);
        EXPECT_EQ(TextOf(field), *c.email ? c.email : c.password) << "not the mask, not the old";
        // A refused change may alter neither the service's record nor the e-mail that AuthManager
        // reports.
        EXPECT_EQ(backend->Accounts()[0].secret, kAnnPassword);
        EXPECT_EQ(AuthManager::UserEmail(), "ann@example.test");
        Tap(field);
        EXPECT_EQ(LookOf(field), kNormal) << "touching restores it";
    }
}

TEST_F(AccountScreensTest, AChangeThatNeedsARecentSignInIsAppliedAfterSigningInAgain) {
    // One refusal is prepared, so the first update fails and the one after the new sign-in
    // succeeds. Code 9 leads to a sign-in panel instead of a mark on the field.
    answers[RequestKind::UpdatePassword] = {Answer::Fail(9, "CREDENTIAL_TOO_OLD_LOGIN_AGAIN")};
    StartSignedIn();
    Tap("Menu/Account");
    Type("MyAccount/Password", "ann-secret-2");
    Tap("MyAccount/Save");
    // The sign-in panel of a deletion is borrowed here: it opens over MyAccount with another title
    // and button label, and has to get its own title back afterwards.
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "MyAccount", "DeleteAccount"}));
    EXPECT_EQ(TextOf("DeleteAccount/Title"), "Save changes");
    EXPECT_EQ(TextOf("DeleteAccount/SignIn/Label"), "Sign in and save");
    EXPECT_EQ(LookOf("MyAccount/Password"), kNormal) << "waiting, not wrong";

    Type("DeleteAccount/Email", "ann@example.test");
    Type("DeleteAccount/Password", kAnnPassword);
    Tap("DeleteAccount/SignIn");
    // The new password is kept across the sign-in and sent again without being typed a second
    // time.
    EXPECT_EQ(AuthRequests(), (Lines{"UpdatePassword u1", "SignInWithPassword ann@example.test",
                                     "UpdatePassword u1"}));
    EXPECT_EQ(backend->Accounts()[0].secret, "ann-secret-2");
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "MyAccount"}));
    EXPECT_EQ(TextOf("MyAccount/Password"), "**********");
    EXPECT_TRUE(AuthManager::IsRecentLogin()) << "the account is kept";

    // The panel is a deletion's re-sign-in again afterwards.
    answers[RequestKind::DeleteUser] = {Answer::Fail(9, "again")};
    Tap("MyAccount/Delete");
    EXPECT_EQ(TextOf("DeleteAccount/Title"), "Delete account");
    Tap("DeleteAccount/Cancel");

    // Backing out of the re-sign-in drops the change: nothing is applied later.
    answers[RequestKind::UpdatePassword] = {Answer::Fail(9, "CREDENTIAL_TOO_OLD_LOGIN_AGAIN")};
    // Save is refused once more, but this time the panel is cancelled. The stored password stays
    // at the second value, and the title must return to that of a deletion although no sign-in
    // took place.
    Type("MyAccount/Password", "ann-secret-3");
    Tap("MyAccount/Save");
    Tap("DeleteAccount/Cancel");
    EXPECT_EQ(TextOf("DeleteAccount/Title"), "Delete account");
    EXPECT_EQ(backend->Accounts()[0].secret, "ann-secret-2");
}

TEST_F(AccountScreensTest, ADeletionThatSucceedsShowsTheAccountDeletedPanel) {
    StartSignedIn();
    Tap("Menu/Account");
    Tap("MyAccount/Delete");
    // The service accepts the deletion at once, so no sign-in panel comes up and one request does
    // it.
    EXPECT_EQ(AuthRequests(), Lines{"DeleteUser u1"});
    // The sign-out report of the deletion has the start-up flow open
    // create-account as well, under the panels above it.
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "CreateAccount", "MyAccount", "AccountDeleted"}));
    EXPECT_FALSE(AuthManager::IsRecentLogin());

    Tap("AccountDeleted/Facebook");
    // The login stays open until the test answers it. The frames after the token carry the sign-in
    // through, which closes the three panels above the menu.
    social->AnswerToken("fb-token");
    scene.RunFrames(kSettleFrames);
    EXPECT_EQ(ShownPanels(), Lines{"Menu"});
    EXPECT_TRUE(AuthManager::IsRecentLogin());
}

TEST_F(AccountScreensTest, ARefusedDeletionAsksForASignInThenDeletes) {
    answers[RequestKind::DeleteUser] = {Answer::Fail(9, "CREDENTIAL_TOO_OLD_LOGIN_AGAIN")};
    StartSignedIn();
    Tap("Menu/Account");
    Tap("MyAccount/Delete");
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "MyAccount", "DeleteAccount"}));
    // The normal look of this panel is kNormalOnDark, and clearing a mark must return to it rather
    // than to kNormal.
    EXPECT_EQ(LookOf("DeleteAccount/Email"), kNormalOnDark);
    EXPECT_EQ(LookOf("DeleteAccount/Password"), kNormalOnDark);

    Type("DeleteAccount/Email", "ann@example.test");
    Type("DeleteAccount/Password", "12345");
    // Five characters are too few, so this tap sends nothing; the request list below holds a
    // single sign-in.
    Tap("DeleteAccount/SignIn");
    EXPECT_EQ(LookOf("DeleteAccount/Password"), kWrong);
    Tap("DeleteAccount/Password");
    EXPECT_EQ(LookOf("DeleteAccount/Password"), kNormalOnDark);

    // Cleared so that the log line checked at the end comes from the second try.
    scene.Log().Clear();
    Type("DeleteAccount/Password", kAnnPassword);
    Tap("DeleteAccount/SignIn");
    EXPECT_EQ(AuthRequests(),
              (Lines{"DeleteUser u1", "SignInWithPassword ann@example.test", "DeleteUser u1"}));
    // Unlike a deletion that goes through at once, this one leaves MyAccount closed, with just
    // CreateAccount between the menu and the final panel.
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "CreateAccount", "AccountDeleted"}));
    EXPECT_EQ(Log().back(), "info: Delete account success");
}

TEST_F(AccountScreensTest, TheSecondTryEndsWithTheRightPanelsAndLogWhenItFails) {
    struct Case {
        const char* name;
        // Empty means that no refusal is prepared, and the sign-in then succeeds with the right
        // password.
        std::vector<Answer> signIn;
        std::vector<Answer> deletes;  // the first refusal, then the second try
        Lines shown;
        const char* logged;
    };
    // A refused sign-in closes the account panels down to the menu. A second refusal of the
    // deletion goes back to MyAccount and does not ask for another sign-in, which would otherwise
    // repeat for as long as the service refuses.
    for (const auto& c : {
             Case{"sign-in refused",
                  {Answer::Fail(12, "INVALID_PASSWORD")},
                  {Answer::Fail(9, "again")},
                  {"Menu"},
                  "error: DeleteAccountView, Cant login"},
             Case{"deletion refused twice",
                  {},
                  {Answer::Fail(9, "again"), Answer::Fail(9, "again")},
                  {"Menu", "MyAccount"},
                  "error: Cant delete account"},
         }) {
        SCOPED_TRACE(c.name);
        answers[RequestKind::SignInWithPassword] = c.signIn;
        answers[RequestKind::DeleteUser] = c.deletes;
        StartSignedIn();
        Tap("Menu/Account");
        Tap("MyAccount/Delete");
        Type("DeleteAccount/Email", "ann@example.test");
        Type("DeleteAccount/Password", kAnnPassword);
        Tap("DeleteAccount/SignIn");
        EXPECT_EQ(ShownPanels(), c.shown);
        // Held in a variable because begin and end have to come from the same container.
        const Lines log = Log();
        EXPECT_NE(std::find(log.begin(), log.end(), c.logged), log.end());
        EXPECT_EQ(backend->Accounts()[0].info.userId, "u1") << "the account is still there";
    }
}

TEST_F(AccountScreensTest, LoggingOutSignsOutAndOffersAFacebookLogin) {
    StartSignedIn();
    Tap("Menu/Account");
    Tap("MyAccount/LogOut");
    EXPECT_FALSE(AuthManager::IsRecentLogin());
    // As after a deletion, signing out opens CreateAccount as well, below MyAccount and the
    // log-out panel.
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "CreateAccount", "MyAccount", "LogOut"}));

    Tap("LogOut/Facebook");
    ASSERT_EQ(social->Logins().size(), 1u);
    social->AnswerCancelled();
    scene.RunFrames(kSettleFrames);
    EXPECT_EQ(ShownPanels(), (Lines{"Menu", "CreateAccount", "MyAccount", "LogOut"}))
        << "a failure changes nothing";

    // The cancelled login must not block a new one: a second tap starts it, and its token signs in
    // and closes the panels.
    Tap("LogOut/Facebook");
    social->AnswerToken("fb-token");
    scene.RunFrames(kSettleFrames);
    EXPECT_EQ(ShownPanels(), Lines{"Menu"});
    EXPECT_TRUE(AuthManager::IsRecentLogin());
}

}  // namespace
}  // namespace quillora::scenes
