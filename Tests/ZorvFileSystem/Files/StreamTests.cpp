/*
 * Checks whole-file reads, handle-based transfers and line-wise streams, mostly on real files,
 * with an in-memory provider standing in where reads must fail. The tests compare the bytes and
 * also the state left behind: flags, event, position and captured log text. Two rules run through
 * the stream tests: running into the end sets flags but logs nothing, and a reader stops at the
 * length the file had at its open. The last test holds four ways of reading to the second rule
 * while a forked process keeps appending.
 */
#include "Fixtures.h"
#include "Support/LogCapture.h"
#include "Support/MemoryProvider.h"
#include "ZorvFileSystem/FileOperations/FileUtilities.h"
#include "ZorvFileSystem/FileOperations/InputFileStream.h"
#include "ZorvFileSystem/FileOperations/StdioFile.h"
#include "ZorvPlatform/Descriptor.h"

#include <climits>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Zorv::File {
namespace {

using namespace Testing;
using StdioFile = FileSystem::File;

/// Opens, but every read fails: nothing is mapped at address 0.
constexpr char kUnreadable[] = "/proc/self/mem";

TEST(ReadWholeFile, ReplacesTheOutput) {
    std::vector<uint8> out;
    // The sizes shrink from pass to pass, so bytes left over from the longer read before would
    // show. The 0 checks that an empty file succeeds and empties the vector.
    for (const std::size_t size : {100'000, 3, 0}) {
        WriteFile("f", RandomBytes(size));
        EXPECT_TRUE(ReadWholeFile("f", out));
        EXPECT_TRUE(std::string(out.begin(), out.end()) == RandomBytes(size)) << size;
    }
    EXPECT_FALSE(ReadWholeFile("missing", out) || ReadWholeFile(".", out));
}

TEST(StdioFile, TransfersAtOnceAndSetsTheEvent) {
    EXPECT_FALSE(StdioFile::Open("f", 0) || StdioFile::Open("f", FileSystem::kOpenRead));
    const auto event = EventMultiWaitable::Create(false, false);
    const auto expectDone = [&](const std::shared_ptr<StdioFile::AsyncResult>& result, uint32 expected) {
        uint8 done = 0;
        uint32 count = 0;
        ASSERT_TRUE(result && result->GetResult(0, done, count));
        EXPECT_EQ(done, 1);
        EXPECT_EQ(count, expected);
        EXPECT_EQ(event->Wait(0), kWaitSignalled);
    };
    // The 99 has no effect on where the bytes land: the reads below find "abcdef" at the start of
    // a file of 6 bytes.
    expectDone(StdioFile::Open("f", FileSystem::kOpenWrite)->WriteAsync("abcdef", 6, 99, event), 6);

    const auto file = StdioFile::Open("f", FileSystem::kOpenRead | FileSystem::kOpenWrite);
    char buffer[8] = {};
    uint32 done = 0;
    EXPECT_TRUE(file->Read(buffer, 2, done));
    // Continues at offset 2, where Read stopped. Four of the five bytes asked for are left, and
    // the short transfer still counts as done.
    expectDone(file->ReadAsync(buffer + 2, 5, event), 4);
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_TRUE(file->Seek(-1, SEEK_END));
    // Unlike ReadAsync, Read returns false for a short read, yet `done` still tells that one byte
    // came.
    EXPECT_FALSE(file->Read(buffer, 2, done));
    EXPECT_EQ(done, 1u);

    uint64 position = 0;
    // From 6 this leads to 5,000,000,006, past the end of the file and past the 4,294,967,295 that
    // 32 bits can hold.
    EXPECT_TRUE(file->Seek(5'000'000'000, SEEK_CUR) && file->GetPosition(position));
    EXPECT_EQ(position, 5'000'000'006u);
    EXPECT_FALSE(file->Seek(-1, SEEK_SET));

    EXPECT_TRUE(FileSystem::TruncateFile("f"));
    EXPECT_EQ(GetFileSize("f"), 0);
    EXPECT_FALSE(FileSystem::TruncateFile("missing/f"));
}

TEST(StdioFile, AnErrorGivesNoResultAndNoEvent) {
    InChildProcess([] {
        LimitFileSize(0);
        const auto event = EventMultiWaitable::Create(false, false);
        char byte = 0;
        EXPECT_EQ(StdioFile::Open("full", FileSystem::kOpenWrite)->WriteAsync(&byte, 1, 0, event), nullptr);
        EXPECT_EQ(StdioFile::Open(kUnreadable, FileSystem::kOpenRead)->ReadAsync(&byte, 1, event), nullptr);
        // One event serves both failed transfers, so this wait shows that neither of them has set
        // it.
        EXPECT_EQ(event->Wait(0), kWaitTimedOut);
    });
}

TEST(InputFileStream, ReadsLinesNumbersAndBlocksAndEndsQuietly) {
    LogCapture log;
    // The 2050 characters are three more than the 2047 that the stream returns at once, so the
    // long line arrives in two pieces, and the newline stays on the second.
    WriteFile("f", " -42 apples\nBLK" + std::string(2050, 'x') + "\nend");
    InputFileStream stream("f", std::ios_base::in | std::ios_base::binary);
    int number = 0;
    char block[4] = {};
    std::string first, second;
    // Uses up its whole line, " apples" and the newline included, so the block read after it
    // starts at "BLK".
    stream.ReadInt(number);
    stream.Read(block, 3);
    stream >> first >> second;
    EXPECT_EQ(number, -42);
    EXPECT_STREQ(block, "BLK");
    EXPECT_EQ(first, std::string(2047, 'x'));
    EXPECT_EQ(second, "xxx\n");
    EXPECT_FALSE(stream.Failed() || stream.Eof());

    stream.Read(block, 4);
    EXPECT_TRUE(stream.Failed() && stream.Eof());
    // At the end a line read empties its output and ReadInt gives 0, so no value from an earlier
    // read survives.
    EXPECT_FALSE(stream.ReadLine(first));
    EXPECT_EQ(first, "");
    stream.ReadInt(number);
    EXPECT_EQ(number, 0);

    stream.Open("f");
    EXPECT_TRUE(stream.ReadLine(first));
    EXPECT_EQ(log.TakeText(), "");
}

TEST(InputFileStream, LogsFailuresAndReadsNothingWithoutAFile) {
    LogCapture log("#L|#G|#M");
    WriteFile("f", "text");
    for (const auto& [name, mode, message] :
         {std::tuple("100%s", std::ios_base::in, "Failed to open \"100%s\"\n"),
          {nullptr, std::ios_base::in, "NULL file name\n"},
          {"f", std::ios_base::out, "InputFileStream only supports input mode\n"}}) {
        // The stream starts out with a readable file, so the reads below also show that a failed
        // Open does not leave it reading from the old one.
        InputFileStream stream("f");
        stream.Open(name, mode);
        char buffer[] = "kept";
        std::string line;
        stream.Read(buffer, 2);
        stream.ReadLine(buffer, sizeof buffer);
        EXPECT_STREQ(buffer, "kept");
        EXPECT_FALSE(stream.ReadLine(line));
        EXPECT_TRUE(stream.Failed() && stream.Eof());
        EXPECT_EQ(log.TakeText(), std::string(" ERROR|DBG;DSK|") + message);
    }

    MemoryProvider unreadable;
    unreadable.files["bad"] = "lines\n";
    unreadable.readFails = true;
    const ProviderScope scope{&unreadable};
    char byte = 0;
    InputFileStream("bad").Read(&byte, 1);
    std::set<std::wstring> lines;
    ReadUTF8LinesToSet("bad", lines, false);
    ReadUTF8LinesToSet(nullptr, lines, false);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(log.TakeText(), " ERROR|DBG;DSK|fread failed\n ERROR|DBG;DSK|fgets failed\n");
}

TEST(InputFileStream, ReadsASetOfLines) {
    // The mark at the very start of the file is dropped, while the one before "two" stays as
    // U+FEFF. Line ends and empty lines vanish, and the second "one" collapses in the set.
    // Lowering also merges "One" with "one", which turns five lines into four.
    WriteFile("f", "\xEF\xBB\xBFOne\r\n\r\n\none\n\xEF\xBB\xBFtwo\ncaf\xC3\xA9\none\nLast");
    std::set<std::wstring> asWritten, lowered;
    ReadUTF8LinesToSet("f", asWritten, false);
    ReadUTF8LinesToSet("f", lowered, true);
    EXPECT_EQ(asWritten, (std::set<std::wstring>{L"One", L"one", L"\uFEFFtwo", L"caf\u00E9", L"Last"}));
    EXPECT_EQ(lowered, (std::set<std::wstring>{L"one", L"\uFEFFtwo", L"caf\u00E9", L"last"}));
}

TEST(InputFileStream, EndsWhereTheFileEndedAtItsOpen) {
    LogCapture log;
    const auto append = [](const char* bytes) { std::ofstream("f", std::ios::app) << bytes; };
    WriteFile("f", "abc\ndef");
    InputFileStream lines("f");
    // The file now holds "abc\ndefghi\n", but the 7 bytes it had at the open bound the stream, so
    // the second line is "def" without a newline.
    append("ghi\n");
    std::string first, second, third = "?";
    lines >> first >> second;
    EXPECT_TRUE(lines.Eof());
    EXPECT_FALSE(lines.ReadLine(third) && !third.empty());
    EXPECT_EQ(first + "|" + second + "|" + third, "abc\n|def|");

    WriteFile("f", "abc");
    InputFileStream blocks("f");
    append("def");
    char block[5] = {};
    blocks.Read(block, 4);
    EXPECT_STREQ(block, "abc");
    EXPECT_TRUE(blocks.Failed() && blocks.Eof());
    EXPECT_EQ(log.TakeText(), "") << "Running into the end is no error";
}

/// A forked process that waits for the file to be opened, and then appends whole copies of `line` to it,
/// 64 KiB at a time and faster than a reader of lines can follow, for two seconds or until this object is
/// gone.
class Appender {
public:
    // Returns once the child is watching the file, so that the caller's next open sets it off.
    // `line` must not be empty, or the loop would not end. With "+\n" the block holds 32,768
    // copies, exactly 65,536 bytes.
    Appender(const std::string& path, const std::string& line) {
        std::string block;
        while (block.size() + line.size() <= 65'536)
            block += line;
        int ready[2];
        EXPECT_EQ(pipe2(ready, O_CLOEXEC), 0);
        std::fflush(nullptr);
        mId = fork();
        if (mId == 0) {
            // If nobody opens the file, the read of the event would block for good; SIGALRM then
            // ends the child.
            alarm(20);
            // Opened before the watch is set, so that this open is not taken for the reader's.
            const Platform::UniqueDescriptor file(open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
            const Platform::UniqueDescriptor opens(inotify_init1(IN_CLOEXEC));
            char event[sizeof(inotify_event) + NAME_MAX + 1];
            if (!file || !opens || inotify_add_watch(opens.Get(), path.c_str(), IN_OPEN) < 0 ||
                write(ready[1], "!", 1) != 1 || read(opens.Get(), event, sizeof event) <= 0)
                _exit(1);
            const timespec pause{0, 1'000'000};
            for (int i = 0; i < 2'000; ++i) {
                if (!Platform::WriteAll(file.Get(), block))
                    _exit(1);
                nanosleep(&pause, nullptr);
            }
            _exit(0);
        }
        // With the parent's copy of the write end closed, the read below returns 0 instead of
        // blocking if the child exits early.
        close(ready[1]);
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
    }
    ~Appender() {
        kill(mId, SIGKILL);
        // Waiting for the killed child makes sure that it has stopped writing before the caller
        // creates the file anew.
        waitpid(mId, nullptr, 0);
    }

    bool IsAppending() const { return waitpid(mId, nullptr, WNOHANG) == 0; }

private:
    pid_t mId = -1;
};

// Splits at newlines, leaves out empty lines and counts a last line that has no newline: "a\n\nb"
// gives "a" and "b", the latter because `end` is held to the size of the text.
std::set<std::string> LinesOf(std::string_view text) {
    std::set<std::string> lines;
    for (std::size_t start = 0, end = 0; start < text.size(); start = end + 1) {
        end = std::min(text.find('\n', start), text.size());
        if (end > start)
            lines.emplace(text.substr(start, end - start));
    }
    return lines;
}

TEST(WholeFileReads, EndWhereTheFileEndedAtTheOpenWhileAnotherProcessAppends) {
    using Reader = std::function<std::set<std::string>(const char* path)>;
    const std::pair<const char*, Reader> readers[] = {
        {"set of lines",
         [](const char* path) {
             std::set<std::wstring> wide;
             ReadUTF8LinesToSet(path, wide, false);
             std::set<std::string> lines;
             for (const std::wstring& line : wide)
                 lines.emplace(line.begin(), line.end());
             return lines;
         }},
        {"stream",
         [](const char* path) {
             std::string text;
             InputFileStream stream(path);
             // The pieces are joined before they are split into lines, so a line that the stream
             // cuts would not count as two.
             for (std::string line; !stream.Eof() && stream.ReadLine(line);)
                 text += line;
             return LinesOf(text);
         }},
        {"whole",
         [](const char* path) {
             std::vector<uint8> bytes;
             EXPECT_TRUE(ReadWholeFile(path, bytes));
             return LinesOf(std::string(bytes.begin(), bytes.end()));
         }},
        {"data", [](const char* path) { return LinesOf(ContentOf(Open(path, "rb")).value_or("")); }},
    };
    std::string initial;
    for (int i = 0; i < 2'000; ++i)
        initial += "line " + std::to_string(i) + "\n";
    for (const auto& [name, read] : readers) {
        WriteFile("growing", initial);
        const Appender appender("growing", "+\n");
        std::set<std::string> lines = read("growing");
        EXPECT_TRUE(appender.IsAppending()) << name << " read on until the other process had finished";
        // Some appended text may be read along with the rest. `initial` ends in a newline and the
        // copies are "+\n", so that text adds no line but "+", wherever the read stops.
        lines.erase("+");
        EXPECT_EQ(lines, LinesOf(initial)) << name;
    }
}

} // namespace
} // namespace Zorv::File
