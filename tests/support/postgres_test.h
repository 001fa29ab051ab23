#pragma once
// A test on a throwaway PostgreSQL of its own, skipped with the reason where
// Debian's postgresql is not installed. A fixture that adds to the set-up
// runs this one first and stops when it skipped or failed:
//
//     void SetUp() override {
//         PostgresTest::SetUp();
//         if (IsSkipped() || HasFatalFailure()) return;
//         ...
//     }
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/postgres_cluster.h"

namespace testing_support {

class PostgresTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!PostgresCluster::Installed()) {
            GTEST_SKIP() << "PostgreSQL is not installed (Debian's postgresql package)";
        }
        _cluster = std::make_unique<PostgresCluster>();
        ASSERT_TRUE(_cluster->Started()) << _cluster->Error();
    }

    std::unique_ptr<PostgresCluster> _cluster;
};

}  // namespace testing_support
