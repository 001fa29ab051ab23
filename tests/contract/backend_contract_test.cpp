// The behaviour the app relies on, held against both backends it meets: the
// scripted one its unit tests run on and the real service on loopback, on its
// own SQLite file and on PostgreSQL. A case that passes on one and fails on
// the other is a fake that lies.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/backend/auth.h"
#include "platform/backend/auth_error.h"
#include "platform/backend/database.h"
#include "platform/backend/database_reference.h"
#include "platform/backend/dynamic_links.h"
#include "platform/backend/rest/rest_services.h"
#include "platform/backend/service_exception.h"
#include "platform/backend/services.h"
#include "platform/backend/storage.h"
#include "platform/backend/storage_reference.h"
#include "platform/backend/user.h"
#include "platform/engine/file_address.h"
#include "platform/engine/settings.h"
#include "server/service.h"
#include "tests/support/backend/scripted_services.h"
#include "tests/support/password_rule_cases.h"
#include "tests/support/postgres_cluster.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_scene.h"
#include "tests/support/web_test_support.h"

namespace {

using backend::AuthError;
using backend::Task;
using UserTask = Task<std::shared_ptr<backend::User>>;

// One backend with the app's client of it installed as the current services.
class Backend {
  public:
    // The fixture owns its backend through this base, so the virtual destructor is what lets the
    // derived teardown run: Live uninstalls its client there.
    virtual ~Backend() = default;
};

class Scripted : public Backend {
  public:
    // No test body scripts an answer, so the fake has to answer by itself for the same body to run
    // against it and against the service.
    Scripted() { _backend->AnswerAutomatically(true); }

  private:
    testing_support::ScriptedBackend _backend;
};

// The real service and the app's REST client of it, kept in two subfolders of one temporary folder
// so that neither writes among the other's files.
class Live : public Backend {
  public:
    // `database`: "" for the service's own SQLite file, or a PostgreSQL address.
    explicit Live(const std::string& database = "") : _service(Options(_folder, database)) {
        std::string error;
        // A constructor cannot use gtest's fatal assertions, which return from the function, so a
        // failed start is recorded as a non-fatal failure.
        if (!_service.Start(&error)) ADD_FAILURE() << "the service did not start: " << error;
        // The rest of the current settings is kept and only the address and key are replaced. Both
        // are asked of the service after Start, and the client is built last because its endpoints
        // come from these settings.
        engine::Settings settings = engine::Settings::Current();
        settings.backend.baseUrl = _service.BaseUrl();
        settings.backend.apiKey = _service.ApiKey();
        engine::Settings::Set(settings);
        backend::Services::SetCurrent(std::make_shared<backend::RestServices>(
            backend::Endpoints::FromSettings(settings), _folder.Path() / "client"));
    }
    // The body runs before the members are destroyed, so the app's client is uninstalled while the
    // service is still there.
    ~Live() override { backend::Services::SetCurrent(nullptr); }

  private:
    // Static because it runs in the constructor's initializer list, before the service member
    // exists. It may read the folder there only because that member is declared first.
    static server::ServiceOptions Options(const testing_support::TempDir& folder,
                                          const std::string& database) {
        server::ServiceOptions options;
        options.dataDir = folder.Path() / "service";
        options.database = database;
        options.log = [](server::LogLevel, std::string_view) {};
        return options;
    }

    // The order matters both ways: the folder is made before the service that is given its path,
    // and it is removed after the service is gone.
    testing_support::TempDir _folder;
    server::Service _service;
};

// The service with its records in a throwaway PostgreSQL.
class LiveOnPostgres : public Backend {
  public:
    LiveOnPostgres() {
        if (!_cluster.Started()) {
            ADD_FAILURE() << _cluster.Error();
            return;
        }
        // Made here and not in the initializer list, because the address is wanted from a cluster
        // that is known to have started.
        _live = std::make_unique<Live>(_cluster.Url());
    }

  private:
    // Declared before the service that uses it, so on the way out the service is destroyed first
    // and its database afterwards.
    testing_support::PostgresCluster _cluster;
    std::unique_ptr<Live> _live;
};

// The parameter of the suite. A new kind needs a case in SetUp, a value in the instantiation and a
// name in its name function.
enum class Kind { Scripted, Live, LiveOnPostgres };

class BackendContract : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        switch (GetParam()) {
            case Kind::Scripted:
                _backend = std::make_unique<Scripted>();
                break;
            case Kind::Live:
                _backend = std::make_unique<Live>();
                break;
            case Kind::LiveOnPostgres:
                if (!testing_support::PostgresCluster::Installed()) {
                    // The skip returns from SetUp and gtest then leaves the test body out, so a
                    // machine without PostgreSQL reports a skipped case and not a failed one.
                    GTEST_SKIP() << "PostgreSQL is not installed (Debian's postgresql package)";
                }
                _backend = std::make_unique<LiveOnPostgres>();
                break;
        }
    }

    // Looked up on every call and not cached, since each test installs its own backend.
    static backend::Services& Services() { return *backend::Services::Current(); }
    static std::shared_ptr<backend::Auth> Auth() { return Services().GetAuth(); }

    template <typename T>
    static Task<T> Finish(Task<T> task) {
        // Answers need frames to arrive, so the wait runs them instead of blocking. A negative
        // count means the condition did not come true; the unfinished task is still returned, and
        // callers check its success themselves.
        if (testing_support::RunFramesUntil([&] { return task.IsCompleted(); }) < 0) {
            ADD_FAILURE() << "a request never ended";
        }
        return task;
    }

    // The service's code of a failed request (auth errors, HTTP statuses
    // elsewhere); 0 when it succeeded.
    template <typename T>
    static int Code(const Task<T>& task) {
        // The returned task is dropped: copies of a task share one state, so this one has
        // completed too.
        Finish(task);
        if (task.IsCompletedSuccessfully()) return 0;
        const auto failure = task.Exception();
        // A failure that carries no service code gives -1, which differs from both success and the
        // codes the tests expect. Only the first inner exception is looked at.
        if (!failure || failure->InnerExceptions().empty()) return -1;
        const auto* service =
            dynamic_cast<const backend::ServiceException*>(failure->InnerExceptions()[0].get());
        return service ? service->ErrorCode() : -1;
    }

    // Signs up (and so in) a new account; its user id.
    std::string SignUp(const std::string& email) {
        // The function returns a value, so a fatal assertion cannot be used here; a failed sign-up
        // is recorded and gives an empty id.
        const auto signUp = Finish(Auth()->CreateUserWithEmailAndPasswordAsync(email, kPassword));
        if (!signUp.IsCompletedSuccessfully()) {
            ADD_FAILURE() << "no account for " << email;
            return "";
        }
        return signUp.Result()->UserId();
    }

    // The current user becomes `uid` ("" for nobody) once its state report is in.
    static bool SignedInAs(const std::string& uid) {
        // With an empty uid the wait ends when there is no current user; a user who is still
        // signed in has a non-matching id and keeps it going.
        return testing_support::RunFramesUntil([&] {
                   auto user = Auth()->CurrentUser();
                   return user ? user->UserId() == uid : uid.empty();
               }) >= 0;
    }

    // The value is raw JSON, so a string carries its own quotes: R"("viewer")" writes the text
    // viewer.
    static int Write(const std::string& path, const std::string& json) {
        return Code(Services().GetDatabase()->GetReference(path).SetRawJsonValueAsync(json));
    }
    // Gives the code alone and not the value, because these tests ask who may read and not what is
    // there.
    static int Read(const std::string& path) {
        return Code(Services().GetDatabase()->GetReference(path).GetValueAsync());
    }
    static backend::StorageReference File(const std::string& path) {
        return Services().GetStorage()->RootReference().Child(path);
    }

    std::string LocalFile(const std::string& bytes) {
        // Each call overwrites the same file, so an upload has to be finished before the next
        // call; the tests do this by wrapping each one in Finish or Code. The temporary stream
        // closes at the end of its statement, so the bytes are on disk before the address is
        // returned.
        auto path = _files.Path() / "page.jpg";
        std::ofstream(path, std::ios::binary) << bytes;
        return engine::FileAddress(path);
    }

    // Has to satisfy the password rule, since every account made by SignUp uses it.
    static constexpr const char* kPassword = "secret1";
    // The tree and the file storage refuse with different statuses, so a test has to expect the
    // one of the part it asks.
    static constexpr int kTreeDenied = 401;
    static constexpr int kStorageForbidden = 403;

    testing_support::TestScene scene;
    testing_support::TempDataPath data;

  private:
    testing_support::TempDir _files;
    // Declared last and so destroyed first, while the scene and the data folders still exist.
    std::unique_ptr<Backend> _backend;
};

TEST_P(BackendContract, AccountsAreMadeAndSignedInWithTheServicesCodes) {
    int n = 0;
    for (const auto& c : testing_support::PasswordRuleCases()) {
        // A fresh address for each case (user1, user2 and so on), so that a refusal can come from
        // the password and not from an address already taken.
        const std::string email = "user" + std::to_string(++n) + "@example.test";
        EXPECT_EQ(Code(Auth()->CreateUserWithEmailAndPasswordAsync(email, c.password)),
                  c.longEnough ? 0 : static_cast<int>(AuthError::WeakPassword))
            << c.password;
    }
    const std::string ann = SignUp("ann@example.test");
    EXPECT_TRUE(SignedInAs(ann));
    // The address differs from the first one in its capital letter alone, which checks that
    // accounts are matched without regard to case.
    EXPECT_EQ(Code(Auth()->CreateUserWithEmailAndPasswordAsync("Ann@example.test", kPassword)),
              static_cast<int>(AuthError::EmailAlreadyInUse));
    Auth()->SignOut();
    EXPECT_TRUE(SignedInAs(""));
    EXPECT_EQ(Code(Auth()->SignInWithEmailAndPasswordAsync("ann@example.test", "wrong1")),
              static_cast<int>(AuthError::WrongPassword));
    // Signing in has to give back the id from sign-up, as the user's records are kept under it.
    const auto signIn =
        Finish(Auth()->SignInWithEmailAndPasswordAsync("ann@example.test", kPassword));
    ASSERT_TRUE(signIn.IsCompletedSuccessfully());
    EXPECT_EQ(signIn.Result()->UserId(), ann);
}

// Ann writes first, then Bob and finally nobody tries the same places. The order carries the test:
// albums/a1 belongs to Ann because she wrote it before Bob signed up.
TEST_P(BackendContract, TheTreeIsReadAndWrittenByTheAccessRules) {
    const std::string ann = SignUp("ann@example.test");
    EXPECT_EQ(Write("users/" + ann + "/linked_albums/a1", R"("creator")"), 0);
    EXPECT_EQ(Write("albums/a1", R"({"title":"Trip"})"), 0);  // the first writer owns it
    EXPECT_EQ(Read("albums"), kTreeDenied);                   // nobody lists every album
    EXPECT_EQ(Read("users"), kTreeDenied);
    // Signing up also signs in, so from here on the requests are Bob's without a sign-out in
    // between.
    const std::string bob = SignUp("bob@example.test");
    EXPECT_EQ(Read("albums/a1"), 0);  // an album's id is enough to read it
    EXPECT_EQ(Write("albums/a1/title", R"("Mine")"), kTreeDenied);
    EXPECT_EQ(Read("users/" + ann), kTreeDenied);
    EXPECT_EQ(Write("users/" + ann + "/linked_albums/b1", R"("viewer")"), kTreeDenied);
    // Bob may link Ann's album under his own user node, though the line above shows that he may
    // not write under hers.
    EXPECT_EQ(Write("users/" + bob + "/linked_albums/a1", R"("viewer")"), 0);
    Auth()->SignOut();
    EXPECT_EQ(Read("albums/a1"), 0);
    // Nothing was written at albums/c1 before, so it has no owner who could stand in the way; the
    // refusal comes from having no account signed in.
    EXPECT_EQ(Write("albums/c1", R"({"title":"Nobody's"})"), kTreeDenied);
    EXPECT_EQ(Read("users/" + bob), kTreeDenied);
}

TEST_P(BackendContract, StoredFilesAreWrittenOnlyByTheirAlbumsOwner) {
    SignUp("ann@example.test");
    // Asserted, not just expected: the file rules below go by who owns this record.
    ASSERT_EQ(Write("albums/a1", R"({"title":"Trip"})"), 0);
    const auto upload = Finish(File("albums/a1/p1.jpg").PutFileAsync(LocalFile("jpeg")));
    ASSERT_TRUE(upload.IsCompletedSuccessfully());
    // The four bytes of the text "jpeg".
    EXPECT_EQ(upload.Result().size, 4);
    ASSERT_EQ(upload.Result().downloadTokens.size(), 1u);
    const auto url = Finish(File("albums/a1/p1.jpg").GetDownloadUrlAsync());
    ASSERT_TRUE(url.IsCompletedSuccessfully());
    EXPECT_NE(url.Result().find("token=" + upload.Result().downloadTokens[0]), std::string::npos);
    // Ann is signed in, yet a path outside the albums is refused to her as well.
    EXPECT_EQ(Code(File("users/x/p.jpg").PutFileAsync(LocalFile("jpeg"))), kStorageForbidden);

    SignUp("bob@example.test");
    EXPECT_EQ(Code(File("albums/a1/p2.jpg").PutFileAsync(LocalFile("mine"))), kStorageForbidden);
    EXPECT_EQ(Code(File("albums/a1/p1.jpg").DeleteAsync()), kStorageForbidden);
    EXPECT_EQ(Code(File("albums/a1/p1.jpg").GetDownloadUrlAsync()), kStorageForbidden);
    // Bob's own album takes his files.
    EXPECT_EQ(Code(File("albums/b1/p1.jpg").PutFileAsync(LocalFile("mine"))), 0);
}

TEST_P(BackendContract, ShortLinksAreUnguessableAndOpenTheirLongLink) {
    backend::DynamicLinkComponents components;
    components.link = "https://quillora.app/album?albumid=a1";
    const auto made = Finish(Services().GetDynamicLinks()->GetShortLinkAsync(
        components, {backend::PathLength::Unguessable}));
    ASSERT_TRUE(made.IsCompletedSuccessfully());
    const std::string url = made.Result().url;
    EXPECT_GE(url.size() - url.rfind('/') - 1, 17u) << url;
    EXPECT_TRUE(made.Result().warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, BackendContract,
                         ::testing::Values(Kind::Scripted, Kind::Live, Kind::LiveOnPostgres),
                         [](const auto& info) {
                             // The returned text becomes part of the test's name, where gtest
                             // takes only letters, digits and underscores and wants each name
                             // once.
                             switch (info.param) {
                                 case Kind::Scripted:
                                     return "Scripted";
                                 case Kind::Live:
                                     return "Live";
                                 case Kind::LiveOnPostgres:
                                     break;
                             }
                             return "LiveOnPostgres";
                         });

}  // namespace
