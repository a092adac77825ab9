/*
 * Checks when the log writes, to which file and in what form, and how numeric values turn into
 * names. The tests do without the IpcTest fixture, whose constructor already opens a log, and call
 * Vantor_Init themselves. They judge the log by the exact content of its files and by the number
 * of entries in the working directory.
 */
#include "Vantor/IpcTest.h"
#include "Vantor/Support/VantorLog.h"
#include "Vantor/Support/VantorNames.h"

namespace Zorv::Testing {
namespace {

TEST(IpcLog, WritesOnlyBetweenInitAndRemove) {
    EXPECT_EQ(Vantor_Log("early"), 0);
    EXPECT_EQ(VantorGameController_Start(1), 0);
    EXPECT_EQ(CountEntries("."), 0);

    // The name goes into the path and the first line as it is, percent signs included.
    EXPECT_EQ(Vantor_Init("a%s%n"), 1);
    Vantor_LogLevel(1, "100%s\n");
    Vantor_LogLevel(7, "bare\n");
    // A null text leaves the bare prefix "ERROR: ", with no line break before the next entry.
    Vantor_LogLevel(2, nullptr);
    Vantor_LogSystemError(nullptr);
    // An entry is cut at 1023 characters. "INFO: " takes six of them, so 1017 of the 2000 remain.
    Vantor_LogLevel(0, std::string(2000, 'x').c_str());
    // Moves the log to another file. The first file gets no exit line, and the second gets just
    // one although Remove is called twice.
    Vantor_Init("second");
    EXPECT_EQ(Vantor_Remove(), 1);
    EXPECT_EQ(Vantor_Remove(), 1);
    EXPECT_EQ(Vantor_Log("late"), 0);

    EXPECT_EQ(ReadFile("Logs/Vantor Logs/vantor-a%s%n.log"),
              "INFO: vantor [a%s%n] initializing...\nWARNING: 100%s\nbare\nERROR: INFO: ErrorINFO: " +
                  std::string(1023 - 6, 'x'));
    EXPECT_EQ(ReadFile("Logs/Vantor Logs/vantor-second.log"),
              "INFO: vantor [second] initializing...\nINFO: vantor exiting...\n");
}

TEST(IpcLog, StaysOffWithoutItsDirectory) {
    // A plain file of this name keeps the log directory from being made. Init succeeds all the
    // same, and this file stays the only entry.
    WriteFile("Logs");
    EXPECT_EQ(Vantor_Init("abc"), 1);
    EXPECT_EQ(Vantor_Log("lost"), 0);
    EXPECT_EQ(CountEntries("."), 1);
}

TEST(IpcLog, AFileThatCannotBeOpenedLosesOnlyThatEntry) {
    Vantor_Init("abc");
    // Logging works again after the second rename without a new Init, so one failed entry does not
    // switch the log off.
    std::filesystem::rename("Logs", "Away");
    EXPECT_EQ(Vantor_Log("lost"), 0);
    std::filesystem::rename("Away", "Logs");
    EXPECT_EQ(Vantor_Log("%d", 42), 1);
    Vantor_LogDisable();
    EXPECT_EQ(ReadFile("Logs/Vantor Logs/vantor-abc.log"), "INFO: vantor [abc] initializing...\n42");
}

TEST(IpcNames, FollowTheValuesAndFitTheBuffer) {
    // Unknown message types succeed with the INVALID name, while unknown process and error types
    // give 0 and an empty text. With size 10, nine characters and the terminator fit.
    const struct {
        int (*toString)(int, char*, uint_size);
        int value;
        const char* name;
        int result = 1;
        uint_size size = kVantorNameSize;
    } cases[] = {
        {Vantor_MessageTypeToString, 0, "VANTORMESSAGETYPE_GAMECLIENT_CREATE"},
        {Vantor_MessageTypeToString, 20, "VANTORMESSAGETYPE_PLAY_REPLAY"},
        {Vantor_MessageTypeToString, 29,
         "VANTORMESSAGETYPE_GAMECLIENT_UPDATE_PRELOADED_GAME_WITH_CREDENTIALS"},
        {Vantor_MessageTypeToString, 37, "VANTORMESSAGETYPE_GAMECLIENT_INSTALLED_GAME_VERSION_SIZE"},
        {Vantor_MessageTypeToString, 38, "VANTORMESSAGETYPE_INVALID"},
        {Vantor_MessageTypeToString, -1, "VANTORMESSAGETYPE_INVALID"},
        {Vantor_MessageTypeToString, 3, "VANTORMES", 1, 10},
        {Vantor_ProcessTypeToString, 2, "VANTORPROCESSTYPE_LAUNCHER"},
        {Vantor_ProcessTypeToString, -1, "", 0},
        {Vantor_ErrorTypeToString, 8, "VANTORERRORTYPE_INVALID"},
        {Vantor_ErrorTypeToString, 9, "", 0},
    };
    for (const auto& [toString, value, name, result, size] : cases) {
        // The buffer has exactly the size passed and no zero in it, so a missing terminator or an
        // untouched buffer shows.
        std::vector<char> buffer(size, '?');
        EXPECT_EQ(toString(value, buffer.data(), size), result) << value;
        EXPECT_STREQ(buffer.data(), name);
    }
}

} // namespace
} // namespace Zorv::Testing
