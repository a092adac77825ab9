#include "Fixtures.h"
#include "Support/LogCapture.h"
#include "ZorvFileSystem/FileOperations/FileUtilities.h"
#include "ZorvFileSystem/FileOperations/InputFileStream.h"
#include "ZorvFileSystem/FileOperations/StdioFile.h"

namespace Zorv::File {
namespace {

using namespace Testing;
using StdioFile = FileSystem::File;

/// Opens, but every read fails: nothing is mapped at address 0.
constexpr char kUnreadable[] = "/proc/self/mem";

TEST(ReadWholeFile, ReplacesTheOutput) {
    std::vector<uint8> out;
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
    expectDone(StdioFile::Open("f", FileSystem::kOpenWrite)->WriteAsync("abcdef", 6, 99, event), 6);

    const auto file = StdioFile::Open("f", FileSystem::kOpenRead | FileSystem::kOpenWrite);
    char buffer[8] = {};
    uint32 done = 0;
    EXPECT_TRUE(file->Read(buffer, 2, done));
    expectDone(file->ReadAsync(buffer + 2, 5, event), 4);
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_TRUE(file->Seek(-1, SEEK_END));
    EXPECT_FALSE(file->Read(buffer, 2, done));
    EXPECT_EQ(done, 1u);

    uint64 position = 0;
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
        EXPECT_EQ(event->Wait(0), kWaitTimedOut);
    });
}

TEST(InputFileStream, ReadsLinesNumbersAndBlocksAndEndsQuietly) {
    LogCapture log;
    WriteFile("f", " -42 apples\nBLK" + std::string(2050, 'x') + "\nend");
    InputFileStream stream("f", std::ios_base::in | std::ios_base::binary);
    int number = 0;
    char block[4] = {};
    std::string first, second;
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

    char byte = 0;
    InputFileStream(kUnreadable).Read(&byte, 1);
    std::set<std::wstring> lines;
    ReadUTF8LinesToSet(kUnreadable, lines, false);
    ReadUTF8LinesToSet(nullptr, lines, false);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(log.TakeText(), " ERROR|DBG;DSK|fread failed\n ERROR|DBG;DSK|fgets failed\n");
}

TEST(InputFileStream, ReadsASetOfLines) {
    WriteFile("f", "\xEF\xBB\xBFOne\r\n\r\n\none\n\xEF\xBB\xBFtwo\ncaf\xC3\xA9\none\nLast");
    std::set<std::wstring> asWritten, lowered;
    ReadUTF8LinesToSet("f", asWritten, false);
    ReadUTF8LinesToSet("f", lowered, true);
    EXPECT_EQ(asWritten, (std::set<std::wstring>{L"One", L"one", L"\uFEFFtwo", L"caf\u00E9", L"Last"}));
    EXPECT_EQ(lowered, (std::set<std::wstring>{L"one", L"\uFEFFtwo", L"caf\u00E9", L"last"}));
}

} // namespace
} // namespace Zorv::File
