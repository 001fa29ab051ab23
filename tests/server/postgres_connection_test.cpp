#include "server/postgres_connection.h"

#include <gtest/gtest.h>

#include "server/album_owners.h"
#include "tests/support/postgres_test.h"

namespace {

using server::PostgresConnection;

class PostgresConnectionTest : public testing_support::PostgresTest {
  protected:
    void SetUp() override {
        PostgresTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string error;
        _connection = PostgresConnection::Connect(_cluster->Url(), &error);
        ASSERT_TRUE(_connection) << error;
        ASSERT_TRUE(_connection
                        ->Execute("CREATE TABLE notes (key TEXT PRIMARY KEY, body TEXT, "
                                  "size BIGINT)")
                        .Ok());
    }

    std::int64_t CountNotes() {
        return _connection->Query("SELECT count(*) FROM notes", {}).Int(0, 0);
    }

    std::unique_ptr<PostgresConnection> _connection;
};

TEST_F(PostgresConnectionTest, ValuesTravelAsParametersNeverAsSql) {
    const char* insert = "INSERT INTO notes (key, body, size) VALUES ($1, $2, $3)";
    std::string hostile = "x'); DROP TABLE notes; --";
    auto inserted = _connection->Query(insert, {hostile, std::nullopt, "-42"});
    ASSERT_TRUE(inserted.Ok()) << inserted.Error();
    EXPECT_EQ(inserted.Affected(), 1);

    ASSERT_TRUE(_connection->Prepare("find", "SELECT body, size FROM notes WHERE key = $1").Ok());
    auto found = _connection->RunPrepared("find", {hostile});
    ASSERT_EQ(found.Rows(), 1);
    EXPECT_TRUE(found.IsNull(0, 0));
    EXPECT_EQ(found.Int(0, 1), -42);

    auto twice = _connection->Query(insert, {hostile, "b", "1"});
    EXPECT_FALSE(twice.Ok());
    EXPECT_TRUE(twice.Conflict()) << twice.Error();
    // Said without the row's values.
    EXPECT_EQ(twice.Error().find("DROP TABLE"), std::string::npos) << twice.Error();

    // A NUL would cut the value short; it is refused instead.
    auto cut = _connection->Query(insert, {std::string("a\0b", 3), "b", "1"});
    EXPECT_FALSE(cut.Ok());
    EXPECT_FALSE(cut.Conflict());
    EXPECT_EQ(CountNotes(), 1);
}

TEST_F(PostgresConnectionTest, RolledBackWorkIsGoneAndCommittedWorkStays) {
    const char* insert = "INSERT INTO notes (key) VALUES ($1)";
    ASSERT_TRUE(_connection->Execute("BEGIN").Ok());
    ASSERT_TRUE(_connection->Query(insert, {"dropped"}).Ok());
    ASSERT_TRUE(_connection->Execute("ROLLBACK").Ok());
    ASSERT_TRUE(_connection->Execute("BEGIN").Ok());
    ASSERT_TRUE(_connection->Query(insert, {"kept"}).Ok());
    ASSERT_TRUE(_connection->Execute("COMMIT").Ok());
    auto keys = _connection->Query("SELECT key FROM notes", {});
    ASSERT_EQ(keys.Rows(), 1);
    EXPECT_EQ(keys.Text(0, 0), "kept");
}

TEST_F(PostgresConnectionTest, AFailedConnectionSaysWhereButNotThePassword) {
    std::string url =
        "postgres://quillora:hunter2secret@127.0.0.1:" + std::to_string(_cluster->Port()) +
        "/no_such_database";
    std::string error;
    EXPECT_FALSE(PostgresConnection::Connect(url, &error));
    EXPECT_NE(error.find("no_such_database"), std::string::npos) << error;
    EXPECT_EQ(error.find("hunter2secret"), std::string::npos) << error;
}

TEST_F(PostgresConnectionTest, AStoreCarriesOnAcrossARestartOfTheServer) {
    std::vector<std::string> errors;
    server::Logger log([&](server::LogLevel level, std::string_view line) {
        if (level == server::LogLevel::Error) errors.emplace_back(line);
    });
    server::AlbumOwners owners;
    std::string error;
    ASSERT_TRUE(owners.Open(_cluster->Url(), log, &error)) << error;
    ASSERT_TRUE(owners.ClaimOrOwns("a1", "ann"));
    ASSERT_TRUE(_cluster->Restart());
    EXPECT_EQ(owners.Owner("a1"), "ann");
    EXPECT_TRUE(owners.ClaimOrOwns("a2", "ann"));
    EXPECT_EQ(errors, std::vector<std::string>{});
}

TEST(RedactedDatabaseUrl, MasksThePasswordWhereverTheAddressCarriesIt) {
    struct Case {
        const char* url;
        const char* redacted;
    };
    const Case cases[] = {
        {"postgres://ann:s3cret@db:5432/quillora", "postgres://ann:***@db:5432/quillora"},
        {"postgresql://ann:p@ss@db/q?sslmode=require", "postgresql://ann:***@db/q?sslmode=require"},
        {"postgres://ann@db/q", "postgres://ann@db/q"},
        {"postgres://db:5432/q", "postgres://db:5432/q"},
        {"postgres://db/q?user=ann&password=s3cret&sslmode=require",
         "postgres://db/q?user=ann&password=***&sslmode=require"},
        {"host=db user=ann password=s3cret dbname=q", "host=db user=ann password=*** dbname=q"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(server::RedactedDatabaseUrl(each.url), each.redacted) << each.url;
    }
}

}  // namespace
