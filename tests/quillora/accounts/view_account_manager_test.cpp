/*
 * Drives the account panels' manager through its show, hide and sign-in calls and checks which
 * panel events follow, in which order. The fixture builds six panels whose listeners write to one
 * shared journal, then hands them to the manager. Run puts the named panels on screen, empties the
 * journal, performs the operation and returns what was noted, so an expected list holds just that
 * operation's events. Sign-in state lives outside the fixture, in AuthManager and the scripted
 * backend, so tests set it before the operation that depends on it.
 */
#include "quillora/accounts/view_account_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/auth.h"
#include "quillora/accounts/auth_manager.h"
#include "tests/quillora/support/panels.h"
#include "tests/support/backend/scripted_services.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

using Journal = std::vector<std::string>;
// The position ties a name to its panel: the constructor passes panels[0] to SetCreateAccount,
// panels[1] to SetLogin and so on, so reordering the names means reordering the setters too.
const std::array<std::string, 6> kPanels = {"create", "login", "my", "deleted", "logout", "delete"};

// The six panels, none sliding, each noting its show and hide events.
class ViewAccountManagerTest : public ::testing::Test {
  protected:
    ViewAccountManagerTest() {
        for (std::size_t i = 0; i < kPanels.size(); ++i) {
            panels[i] = testing_support::MakePanel(scene.Scene(), kPanels[i]);
            // The index is captured by value because the listener runs long after the loop has
            // ended.
            panels[i]->OnShow().AddListener([this, i] { journal.push_back("show " + kPanels[i]); });
            panels[i]->OnHide().AddListener([this, i] { journal.push_back("hide " + kPanels[i]); });
        }
        manager = scene.CreateObject("Accounts")->AddComponent<ViewAccountManager>();
        manager->SetCreateAccount(panels[0]);
        manager->SetLogin(panels[1]);
        manager->SetMyAccount(panels[2]);
        manager->SetAccountDeleted(panels[3]);
        manager->SetLogOut(panels[4]);
        manager->SetDeleteAccount(panels[5]);
    }
    // AuthManager's state is static and outlives the fixture; without this reset a test that signs
    // in would leave the next one starting signed in.
    ~ViewAccountManagerTest() override { AuthManager::SetSignedOut(); }

    // Names must come from kPanels: any other gives null, which Run dereferences unchecked.
    UIView* Panel(const std::string& name) {
        for (std::size_t i = 0; i < kPanels.size(); ++i) {
            if (kPanels[i] == name) return panels[i];
        }
        return nullptr;
    }
    // Journals what `operation` does, starting with the named panels shown.
    Journal Run(const std::vector<std::string>& shown, const std::function<void()>& operation) {
        for (const auto& name : shown) Panel(name)->ShowViewInstantly();
        // Drops the events of the setup, and those of earlier steps in the same test.
        journal.clear();
        operation();
        return journal;
    }

    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    testing_support::ScriptedBackend backend;
    std::array<UIView*, 6> panels{};
    ViewAccountManager* manager = nullptr;
    Journal journal;
};

TEST_F(ViewAccountManagerTest, ShowsAndHidesEachPanelAsItsOperationSays) {
    ViewAccountManager& m = *manager;
    // The operations differ on a panel already in the wanted state. Showing "create" when shown
    // does nothing, while "login" and "delete" raise their show event again; hiding a hidden
    // "create" or "logout" is silent, but HideDeleteAccount still raises "hide delete".
    const struct {
        const char* what;
        bool signedIn;
        std::vector<std::string> shown;
        std::function<void()> operation;
        // Compared in exact order. In "hide all" the panels are shown as delete, my, create,
        // logout, yet hidden as create, my, logout, delete.
        Journal effects;
    } cases[] = {
        {"create, hidden", false, {}, [&] { m.ShowCreateAccountView(); }, {"show create"}},
        {"create, shown", false, {"create"}, [&] { m.ShowCreateAccountView(); }, {}},
        {"create if not registered",
         false,
         {},
         [&] { m.ShowCreateAccountViewIfNotRegistered(); },
         {"show create"}},
        {"create if not registered, signed in",
         true,
         {},
         [&] { m.ShowCreateAccountViewIfNotRegistered(); },
         {}},
        {"login, shown", false, {"login"}, [&] { m.ShowLoginView(); }, {"show login"}},
        {"deleted", false, {}, [&] { m.ShowAccountDeletedView(); }, {"show deleted"}},
        {"delete, shown", false, {"delete"}, [&] { m.ShowDeleteAccount(); }, {"show delete"}},
        {"my account, signed in", true, {}, [&] { m.ShowMyAccountView(); }, {"show my"}},
        {"my account, signed out",
         false,
         {"create"},
         [&] { m.ShowMyAccountView(); },
         {"hide create"}},
        {"my account, signed out, nothing shown", false, {}, [&] { m.ShowMyAccountView(); }, {}},
        {"hide create, hidden", false, {}, [&] { m.HideCreateAccountView(); }, {}},
        {"hide login", false, {"login"}, [&] { m.HideLoginView(); }, {"hide login"}},
        {"hide my", false, {"my"}, [&] { m.HideMyAccountView(); }, {"hide my"}},
        {"hide deleted", false, {"deleted"}, [&] { m.HideAccountDeletedView(); }, {"hide deleted"}},
        {"hide logout, hidden", false, {}, [&] { m.HideLogOutView(); }, {}},
        {"hide delete, hidden", false, {}, [&] { m.HideDeleteAccount(); }, {"hide delete"}},
        {"hide all",
         false,
         {"delete", "my", "create", "logout"},
         [&] { m.HideAllView(); },
         {"hide create", "hide my", "hide logout", "hide delete"}},
    };
    for (const auto& c : cases) {
        // All cases share one fixture, so panels left open by the previous case are closed first;
        // Run clears the events this causes.
        for (UIView* panel : panels) panel->HideViewInstantly();
        if (c.signedIn) {
            AuthManager::SetSignedIn("u1", "Ann", "ann@example.test");
        } else {
            AuthManager::SetSignedOut();
        }
        EXPECT_EQ(Run(c.shown, c.operation), c.effects) << c.what;
    }
}

TEST_F(ViewAccountManagerTest, LogOutSignsOutEvenWhenItsPanelIsShown) {
    backend->SignInAs({"u1", "Ann", "ann@example.test", "password"});
    // The empty journal shows that a visible panel is not shown again; the null user below shows
    // that the sign-out happened regardless.
    EXPECT_EQ(Run({"logout"}, [&] { manager->ShowLogOutView(); }), Journal{});
    EXPECT_EQ(backend->GetAuth()->CurrentUser(), nullptr);

    // The first half ended signed out, so a user is needed again for the last check to mean
    // anything.
    backend->SignInAs({"u1", "Ann", "ann@example.test", "password"});
    Panel("logout")->HideViewInstantly();
    EXPECT_EQ(Run({}, [&] { manager->ShowLogOutView(); }), Journal{"show logout"});
    EXPECT_EQ(backend->GetAuth()->CurrentUser(), nullptr);
}

TEST_F(ViewAccountManagerTest, OnlyTheFirstSignInReportCounts) {
    EXPECT_EQ(ViewAccountManager::Instance(), manager);
    EXPECT_EQ(Run({}, [&] { manager->AuthStateChanged(false); }), Journal{"show create"});
    // ShowCreateAccountView is silent on a shown panel, so the panel must be hidden for an empty
    // journal to prove that the second report was ignored.
    Panel("create")->HideViewInstantly();
    EXPECT_EQ(Run({}, [&] { manager->AuthStateChanged(false); }), Journal{});

    auto* second = scene.CreateObject("Again")->AddComponent<ViewAccountManager>();
    // The second manager gets the same panel, so anything it showed would land in this journal;
    // its silence means the first report is remembered across managers, not per object.
    second->SetCreateAccount(Panel("create"));
    EXPECT_EQ(Run({}, [&] { second->AuthStateChanged(true); }), Journal{});
    EXPECT_EQ(Run({}, [&] { second->AuthStateChanged(false); }), Journal{}) << "spent by the first";
}

TEST_F(ViewAccountManagerTest, PanelsTheDesignDidNotSetAreSkipped) {
    auto* bare = scene.CreateObject("Bare")->AddComponent<ViewAccountManager>();
    // Signed in, ShowMyAccountView goes for the "my" panel itself; signed out, it would try to
    // hide "create" instead.
    AuthManager::SetSignedIn("u1", "Ann", "ann@example.test");
    EXPECT_EQ(Run({},
                  [&] {
                      bare->ShowCreateAccountView();
                      bare->ShowMyAccountView();
                      bare->HideAllView();
                      bare->HideDeleteAccount();
                  }),
              Journal{});
}

}  // namespace
}  // namespace quillora
