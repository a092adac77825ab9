/*
 * Checks the text and side effects of assertion reports, the length limit of exception texts and
 * the access checks of Either. Reports are read back from a LogCapture, while code that must end
 * the process runs in a death test, so only a child process dies.
 */
#include "Support/LogCapture.h"
#include "ZorvStandard/DesignPatterns/Either.h"
#include "ZorvStandard/SystemHooks/Exception.h"

#include <gmock/gmock.h>

#include <csignal>

namespace Zorv {
namespace {

TEST(Assert, ReportHasADescriptionOnlyWhenOneIsGiven) {
    const std::string report =
        "Assertion failed!\n\nFile: a.cpp\nLine: 7\n\nFunction: void f()\n\nExpression: x > 1";
    Testing::LogCapture log("#L #G #M");
    ReportAssert("x > 1", nullptr, "a.cpp", 7, "void f()");
    ReportAssert("x > 1", "", "a.cpp", 7, "void f()");
    // The conversion inside the description has to come out as it went in, so the text may not be
    // used as a format.
    ReportAssert("x > 1", "100%s", "a.cpp", 7, "void f()");
    EXPECT_THAT(log.TakeLines(),
                testing::ElementsAre(" ERROR DBG " + report + "\n", " ERROR DBG " + report + "\n",
                                     " ERROR DBG " + report + "\n\nDescription: 100%s\n"));
}

TEST(Assert, FailureIsReportedAndFaultsAtAddressZero) {
    const auto fail = [] {
        struct sigaction action {};
        action.sa_flags = SA_SIGINFO;
        // The exit code is 42 only for a fault at address zero, so a crash elsewhere fails the
        // test too.
        action.sa_sigaction = [](int, siginfo_t* info, void*) { _exit(info->si_addr == nullptr ? 42 : 1); };
        sigaction(SIGSEGV, &action, nullptr);
        ZORV_ASSERT(std_strlen("ab") == 3, "Miscounted");
    };
    EXPECT_EXIT(fail(), testing::ExitedWithCode(42),
                "Expression: std_strlen\\(\"ab\"\\) == 3\n\nDescription: Miscounted");
}

TEST(Assert, SoftReportReturnsAndNeedsItsSwitch) {
    Testing::LogCapture log;
    ReportAssertFormat("x", "a.cpp", 7, "f", "%d", 1);
    EXPECT_EQ(log.TakeText(), "");

    Logger::SetDebugText(true);
    ReportAssertFormat("x", "a.cpp", 7, "f", "%s", std::string(2000, 'd').c_str());
    Logger::SetDebugText(false);
    // Of the 2000 characters exactly 1023 remain, because the prefix must stand directly before
    // them.
    EXPECT_THAT(log.TakeText(), testing::EndsWith("Description: " + std::string(1023, 'd') + "\n"));
}

TEST(Exception, KeepsUpTo1023Characters) {
    EXPECT_STREQ(std_exception().what(), "unknown");
    EXPECT_EQ(std_exception(std::string(2000, 'x').c_str()).what(), std::string(1023, 'x'));
}

TEST(Either, CopiesItsSideAndGuardsTheOther) {
    Either<int, std::string> text(std::string("right"));
    const Either<int, std::string> copy = text;
    text.Right() += "!";
    EXPECT_EQ(copy.Right(), "right");
    EXPECT_DEATH(copy.Left(), "Expression: IsLeft\\(\\)");
    // The extra parentheses keep the comma of the template arguments from splitting the macro's
    // argument.
    EXPECT_DEATH((Either<int, std::string>(1).Right()), "Expression: IsRight\\(\\)");
}

} // namespace
} // namespace Zorv
