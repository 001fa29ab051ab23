// Writers of the tree in two processes (two stores on one PostgreSQL): while
// one holds its transaction open, a writer of another album goes through and
// one of a node above or inside the held one waits for it; the holder's own
// reads go on meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <semaphore>
#include <thread>
#include <vector>

#include "server/database.h"
#include "server/tree_store.h"
#include "tests/support/patience.h"
#include "tests/support/postgres_test.h"

namespace {

using nlohmann::json;
using namespace server;

struct WriterCase {
    const char* name;
    TreePath held;
    TreePath other;
    bool waits;
};

void PrintTo(const WriterCase& setup, std::ostream* out) {
    *out << setup.name;
}

class TreeWriterStores : public testing_support::PostgresTest {
  protected:
    void SetUp() override {
        PostgresTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(_holder.Open(_cluster->Url(), _log, &error)) << error;
        ASSERT_TRUE(_other.Open(_cluster->Url(), _log, &error)) << error;
        _observer = OpenDatabase(_cluster->Url(), "observer", {}, _log, &error);
        ASSERT_TRUE(_observer) << error;
        _holder.OnWritesMade([this] {
            _inside.release();
            _release.acquire();
        });
    }

    // Until a backend waits for an advisory lock; false when the other writer finished first.
    bool WaitForALockWaiter(const std::atomic<bool>& otherDone) {
        while (!otherDone) {
            auto waiting = _observer->Query(
                "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted");
            if (waiting.Step() && waiting.Int(0) > 0) return true;
            std::this_thread::yield();
        }
        return false;
    }

    Logger _log{[](LogLevel, std::string_view) {}};
    TreeStore _holder;
    TreeStore _other;
    std::unique_ptr<Database> _observer;
    std::binary_semaphore _inside{0};
    std::binary_semaphore _release{0};
};

class TreeWriters : public TreeWriterStores, public ::testing::WithParamInterface<WriterCase> {};

TEST_F(TreeWriterStores, ReadsOfTheWritingProcessGoOnWhileItCommits) {
    const json kept = {{"title", "kept"}};
    ASSERT_TRUE(_other.Write({"albums", "a2"}, kept));
    bool written = false;
    std::thread holding([&] { written = _holder.Write({"albums", "a1"}, {{"by", "holder"}}); });
    _inside.acquire();
    // More readers at once than the process keeps connections for.
    std::vector<std::thread> readers;
    std::atomic<int> readBack{0};
    for (int r = 0; r < 8; ++r) {
        readers.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                if (*_holder.Read({"albums", "a2"}) == kept &&
                    _holder.Read({"albums", "a1"})->is_null()) {
                    ++readBack;
                }
            }
        });
    }
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(readBack, 80);
    _release.release();
    holding.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(*_holder.Read({"albums", "a1"}), json({{"by", "holder"}}));
}

// One process's writers of different albums commit on connections of their own.
TEST_F(TreeWriterStores, WritersOfOneProcessCommitSideBySide) {
    std::atomic<bool> holding{false};
    _holder.OnWritesMade([this, &holding] {
        if (holding.exchange(true)) return;
        _inside.release();
        _release.acquire();
    });
    bool heldWritten = false;
    std::thread held([&] { heldWritten = _holder.Write({"albums", "a1"}, {{"by", "holder"}}); });
    _inside.acquire();
    // Several, so that they also share commits while the held one stays open.
    std::vector<std::thread> writers;
    std::atomic<int> written{0};
    for (int w = 0; w < 6; ++w) {
        writers.emplace_back([&, w] {
            if (_holder.Write({"albums", "b" + std::to_string(w)}, w)) ++written;
        });
    }
    // Behind one connection they would wait for the held commit: fail, not hang.
    const auto deadline = std::chrono::steady_clock::now() + testing_support::Patience;
    while (written < 6 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_EQ(written, 6);
    EXPECT_TRUE(_holder.Read({"albums", "a1"})->is_null());
    _release.release();
    for (auto& writer : writers) writer.join();
    held.join();
    EXPECT_TRUE(heldWritten);
    EXPECT_EQ(*_other.Read({"albums"}), json({{"a1", {{"by", "holder"}}},
                                              {"b0", 0},
                                              {"b1", 1},
                                              {"b2", 2},
                                              {"b3", 3},
                                              {"b4", 4},
                                              {"b5", 5}}));
}

TEST_P(TreeWriters, WaitOnlyForWritersOfWhatTheyWrite) {
    const auto& setup = GetParam();
    const json held = {{"by", "holder"}};
    const json other = {{"by", "other"}};
    bool heldWritten = false;
    std::thread holding([&] { heldWritten = _holder.Write(setup.held, held); });
    _inside.acquire();

    std::atomic<bool> otherDone{false};
    bool otherWritten = false;
    std::thread writing([&] {
        otherWritten = _other.Write(setup.other, other);
        otherDone = true;
    });
    if (setup.waits) {
        EXPECT_TRUE(WaitForALockWaiter(otherDone)) << "the other writer did not wait";
    } else {
        writing.join();
        EXPECT_TRUE(otherWritten);
        EXPECT_EQ(*_other.Read(setup.other), other);
        // Nothing of the open transaction shows.
        EXPECT_TRUE(_other.Read(setup.held)->is_null());
    }
    _release.release();
    holding.join();
    if (writing.joinable()) writing.join();
    EXPECT_TRUE(heldWritten);
    EXPECT_TRUE(otherWritten);
    // The one that waited wrote last, over what it waited for.
    EXPECT_EQ(*_other.Read(setup.other), other);
    if (!setup.waits) {
        EXPECT_EQ(*_other.Read(setup.held), held);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TreeWriters,
    ::testing::Values(
        WriterCase{"AnotherAlbum", {"albums", "a1"}, {"albums", "a2"}, false},
        WriterCase{"AnotherTopLevelNode", {"albums", "a1", "pages"}, {"users", "u1"}, false},
        WriterCase{"InsideTheSameAlbum", {"albums", "a1"}, {"albums", "a1", "title"}, true},
        WriterCase{"TheAlbumsAboveIt", {"albums", "a1", "pages", "0"}, {"albums"}, true},
        WriterCase{"TheRoot", {"users", "u1"}, {}, true},
        WriterCase{"AnAlbumUnderAHeldAlbums", {"albums"}, {"albums", "a2", "title"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
