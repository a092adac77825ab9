/*
 * Runs the tests in one scratch directory, created before the first test, emptied after each and
 * removed at the end.
 */
#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

/// Starts every test in the same, empty working directory.
class ScratchListener : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest&) override { mScratch.emplace(); }
    void OnTestEnd(const testing::TestInfo&) override { mScratch->Clear(); }
    void OnTestProgramEnd(const testing::UnitTest&) override { mScratch.reset(); }

    std::optional<Zorv::Testing::ScratchDirectory> mScratch;
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // GoogleTest takes ownership of the listener and deletes it, hence the plain new.
    testing::UnitTest::GetInstance()->listeners().Append(new ScratchListener);
    return RUN_ALL_TESTS();
}
