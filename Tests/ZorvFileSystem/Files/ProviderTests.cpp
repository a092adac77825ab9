/*
 * Checks how a path becomes an open file, first through the table of providers and then on the
 * disk. Scripted providers answer as a test sets them, which shows who is asked, in which order
 * and with which flags. The disk tests compare real files with what stdio does to them. Later
 * tests run lists of calls, each of which takes a path and reports whether it got through, against
 * fifos, devices, a thread with its own descriptor table and a /proc that cannot be searched.
 */
#include "Fixtures.h"
#include "Support/Fifos.h"
#include "Support/LogCapture.h"
#include "ZorvFileSystem/Config/Config.h"
#include "ZorvFileSystem/FileOperations/FileUtilities.h"
#include "ZorvFileSystem/FileOperations/InputFileStream.h"
#include "ZorvFileSystem/FileOperations/StdioFile.h"
#include "ZorvFileSystem/FileProvision/Zip/UnpackedFile.h"
#include "ZorvFileSystem/FileProvision/Zip/ZipFileProvider.h"
#include "ZorvPlatform/Descriptor.h"
#include "ZorvStandard/DesignPatterns/Singleton.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"
#include "ZorvText/File/TextFile.h"

#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>

namespace Zorv::File {
namespace {

using namespace Testing;

/// Answers as it is told to. The one byte in its files is its letter.
struct ScriptedProvider final : IFileProvider {
    explicit ScriptedProvider(uint8 ownLetter = '?') : letter(ownLetter) {}

    IFile* Open(const char* path, const char*) override {
        // A null result stands for a provider that grants access but then fails to open.
        return opens ? CreateUnpackedFile(path, {letter}) : nullptr;
    }
    int Access(const char*, FileAccessFlags flags) override {
        askedAccess = flags;
        return access;
    }
    FileIteratorBase* CreateIterator(const char*, IteratorFlags) override { return nullptr; }
    bool MountArchive(const char* path) override {
        offered = path;
        return saysYes;
    }
    bool GetStatusFlag() override { return saysYes; }

    uint8 letter;
    bool opens = true;
    // Zero grants access. A negative value refuses it, and callers can get to see the value
    // itself.
    int access = 0;
    bool saysYes = false;
    FileAccessFlags askedAccess = -1;
    std::string offered;
};

TEST(FileProviders, TheLibrarysHookRegistersTheDiskAlone) {
    EXPECT_EQ(Access(".", kAccessExists), 0);
    EXPECT_EQ(GetFileProviderTable().count, 1);
    EXPECT_EQ(GetFileProviderTable().providers[0], Disk());
    EXPECT_DEATH(Zorv::RegisterRequiredFileProviders(), "need to be implemented in application");
}

TEST(FileProviders, ATableHoldsFourDistinctProviders) {
    ScriptedProvider providers[5];
    FileProviderTable table;
    // The result is the provider's slot, and registering one again gives its old slot. Provider 4
    // is the fifth distinct one and finds the table full: it gets 4, which is no slot, and the
    // count stays at 4.
    for (const int number : {0, 0, 1, 2, 1, 3, 4, 3})
        EXPECT_EQ(RegisterFileProviderIn(table, &providers[number]), number);
    EXPECT_EQ(table.count, 4);
    ClearFileProviders(table);
    EXPECT_EQ(RegisterFileProviderIn(table, &providers[4]), 0);
    EXPECT_EQ(table.count, 1);
}

TEST(FileProviders, TheModeDecidesTheAccessAskedFor) {
    ScriptedProvider provider;
    const ProviderScope scope{&provider};
    // The values combine 4 for reading and 2 for writing. A plus counts for "r" when it comes
    // straight after it, so "r+b" asks for 4 + 2 = 6 but "rb+" for 4. An empty mode asks for 0,
    // mere existence.
    for (const auto& [mode, flags] :
         {std::pair("r", 4), {"rb+", 4}, {"r+b", 6}, {"w", 2}, {"w+", 2}, {"a", 2}, {"", 0}}) {
        Close(Open("f", mode));
        EXPECT_EQ(provider.askedAccess, flags) << mode;
    }
}

TEST(FileProviders, AreAskedInOrder) {
    ScriptedProvider first('1'), second('2');
    const ProviderScope scope{&first, &second};
    EXPECT_EQ(ContentOf(Open("f", "r")), "1");

    first.access = -1;
    // The first provider refuses access, so Open moves on to the second. OpenUnchecked does not
    // ask for access and still gets the first.
    EXPECT_EQ(ContentOf(Open("f", "r")), "2");
    EXPECT_EQ(ContentOf(OpenUnchecked("f", "r")), "1");
    EXPECT_EQ(Access("f", kAccessRead), 0);
    second.access = -7;
    // When all refuse, the caller gets the answer of the last one, here -7 and not -1.
    EXPECT_EQ(Access("f", kAccessRead), -7);
    EXPECT_EQ(Open("f", "r"), nullptr);

    first.access = second.access = 0;
    first.opens = false;
    // Granted access does not settle the matter: a provider that then opens nothing is passed over
    // as well.
    EXPECT_EQ(ContentOf(Open("f", "r")), "2");
    EXPECT_EQ(ContentOf(OpenUnchecked("f", "r")), "2");

    EXPECT_FALSE(MountArchive("a") || AnyProviderStatusFlag());
    first.saysYes = true;
    EXPECT_TRUE(MountArchive("b") && AnyProviderStatusFlag());
    // The first provider has accepted the archive by now, yet the second was offered it too.
    // Mounting does not stop at the first yes.
    EXPECT_EQ(second.offered, "b");

    // Replaces the two providers for the rest of the test. With an empty table not even the
    // current folder exists.
    const ProviderScope none{};
    EXPECT_EQ(Access(".", kAccessExists), -1);
    EXPECT_FALSE(Open("f", "r") || OpenUnchecked("f", "r") || MountArchive("a") || AnyProviderStatusFlag());
}

TEST(FileProviders, UseAfterTheCleanUpThrowsOnce) {
    // Destroying the provider of the disk would disturb the tests that run later in this process,
    // so a child does it.
    InChildProcess([] {
        Disk();
        Singleton<SparseFileProvider>::Destroy();
        EXPECT_THAT(Disk,
                    testing::ThrowsMessage<std::logic_error>(testing::StrEq("Dead Reference Detected")));
        // The throw happens once; the next use creates the provider anew.
        EXPECT_EQ(Disk()->Access(".", kAccessExists), 0);
    });
}

TEST(LooseFiles, ReadAndWriteAsStdioDoes) {
    WriteFile("dir/f.txt", "one\r\ntwo\n");
    IFile* file = Open("dir\\f.txt", "r+b");
    ASSERT_TRUE(file && file->IsOpen());
    EXPECT_STREQ(GetName(file), "dir\\f.txt");
    EXPECT_STREQ(GetName(nullptr), "???");

    char line[16];
    EXPECT_STREQ(Gets(line, sizeof line, file), "one\r\n");
    // Four bytes are left, "two" and the line end. Of the two items of three bytes asked for, one
    // is complete, so the result is 1, and the attempt at the second reaches the end.
    EXPECT_EQ(file->Read(line, 3, 2), 1u);
    EXPECT_TRUE(Eof(file));
    // Telling the position leaves the end where it was.
    EXPECT_EQ(Tell(file), 9);
    EXPECT_TRUE(Eof(file));
    // Writing straight after a read is allowed here because the read had reached the end of the
    // file. Elsewhere stdio wants a seek in between.
    EXPECT_EQ(Write("end", 1, 3, file), 3u);

    EXPECT_EQ(Seek(file, 2, SEEK_SET), 0);
    // The free function finds the 9 + 3 = 12 bytes there are now and puts the position back to 2.
    // The member still gives the 9 from before the write.
    EXPECT_EQ(GetSize(file), 12);
    EXPECT_EQ(Tell(file), 2);
    EXPECT_EQ(file->GetSize(), 9u);
    Close(file);
    EXPECT_EQ(ReadFile("dir/f.txt"), "one\r\ntwo\nend");

    // Each mode on a file that exists and on one that does not: where the stream starts, what a read from
    // the start finds after one byte is written, and what the file holds then, with which permissions.
    const mode_t savedMask = umask(027);
    for (const char* mode :
         {"rb", "r+b", "rb+", "wb", "w+b", "wb+", "ab", "a+b", "ab+", "wx", "wb+x", "ax", "a+x"}) {
        // Asks the C library itself, so that the expected results need not be spelled out. For
        // "r+b" the outcome is "0 !2345, holding !2345; refused": the stream starts at 0, the
        // written byte replaces the first one, and a missing file is not created.
        const auto reference = [mode](const char* path) -> std::string {
            FILE* stream = std::fopen(path, mode);
            if (!stream)
                return "refused";
            const long start = std::ftell(stream);
            std::fputc('!', stream);
            std::fseek(stream, 0, SEEK_SET);
            char read[16] = {};
            std::fread(read, 1, sizeof read - 1, stream);
            std::fclose(stream);
            return std::to_string(start) + " " + read;
        };
        const auto ours = [mode](const char* path) -> std::string {
            const std::unique_ptr<IFile> file(OpenUnchecked(path, mode));
            if (!file)
                return "refused";
            const int32 start = Tell(file.get());
            file->Write("!", 1, 1);
            Seek(file.get(), 0, SEEK_SET);
            char read[16] = {};
            file->Read(read, 1, sizeof read - 1);
            return std::to_string(start) + " " + read;
        };
        const auto outcome = [](const auto& run) {
            WriteFile("old", "12345");
            // Left over from the run before, it would turn the case of the missing file into a
            // second case of an existing one.
            std::filesystem::remove("new");
            std::string result = run("old");
            result += ", holding " + ReadFile("old") + "; " + run("new");
            if (std::filesystem::exists("new"))
                result += ", holding " + ReadFile("new") + StringPrintf(" as %03o", PermissionsOf("new"));
            // Both files are read after `run` has returned, when the stream is closed and its
            // buffer has reached the disk.
            return result;
        };
        const std::string expected = outcome(reference);
        EXPECT_EQ(outcome(ours), expected) << mode;
    }
    // The mask belongs to the whole process, so later tests would otherwise create their files
    // with it.
    umask(savedMask);
    std::filesystem::remove("new");

    EXPECT_EQ(Open("dir", "r"), nullptr);
    EXPECT_EQ(Open("new", "w"), nullptr) << "A missing file grants no access";
    Close(OpenUnchecked("new", "w"));
    EXPECT_TRUE(IsFile("new"));
}

TEST(LooseFiles, GetDataHoldsTheContentAndATerminator) {
    for (const std::size_t size : {0, 10, 200'000}) {
        WriteFile("f", RandomBytes(size));
        const std::unique_ptr<IFile> file(Open("f", "rb"));
        const char* data = file->GetData();
        // Compares one byte more than the file has, which is the terminator. RandomBytes gives the
        // same bytes for the same size, so it can be called again for the expected value.
        EXPECT_TRUE(std::string(data, size + 1) == RandomBytes(size) + '\0') << size;
        // The pointer stays the same, so a caller may ask again without losing the first one.
        EXPECT_EQ(file->GetData(), data);
    }
}

TEST(LooseFiles, AFifoOrADeviceIsRefusedAtOnce) {
    using FileSystem::kOpenRead;
    using FileSystem::kOpenWrite;
    const auto opens = [](unsigned mode) {
        return [mode](const char* path) { return FileSystem::File::Open(path, mode) != nullptr; };
    };
    std::vector<uint8> bytes;
    std::set<std::wstring> lines;
    // Every way in which the data-access layer opens a file by its name.
    const PathCall calls[] = {
        {"rb", [](const char* path) { return ContentOf(Open(path, "rb")).has_value(); }},
        {"r+b", [](const char* path) { return ContentOf(Open(path, "r+b")).has_value(); }},
        {"wb", [](const char* path) { return ContentOf(OpenUnchecked(path, "wb")).has_value(); }},
        {"ab+", [](const char* path) { return ContentOf(OpenUnchecked(path, "ab+")).has_value(); }},
        {"stream", [](const char* path) { return !InputFileStream(path).Failed(); }},
        {"lines",
         [&](const char* path) {
             // Success is judged by whether lines were found, so those of an earlier call must go.
             lines.clear();
             ReadUTF8LinesToSet(path, lines, false);
             return !lines.empty();
         }},
        {"config", [](const char* path) { return GetConfigInt(path, "S", "k", 0, false) != 0; }},
        {"zip", [](const char* path) { return ZipFileProvider().MountArchive(path); }},
        {"whole", [&](const char* path) { return ReadWholeFile(path, bytes); }},
        {"read", opens(kOpenRead)},
        {"write", opens(kOpenWrite)},
        {"truncate", [](const char* path) { return FileSystem::TruncateFile(path); }},
    };
    LogCapture log;
    ExpectFifosAndDevicesRefused(calls);
}

TEST(LooseFiles, NoFifoIsWaitedOnOrReadThatSwapsInAfterALook) {
    constexpr char kContent[] = "[S]\nk=1\n";
    // Each call fails, or serves the regular file whole.
    const auto servesFile = [&](std::optional<std::string> content) {
        EXPECT_TRUE(!content || *content == kContent) << *content;
        return content.has_value();
    };
    std::vector<uint8> bytes;
    const PathCall calls[] = {
        {"whole",
         [&](const char* path) {
             return servesFile(ReadWholeFile(path, bytes)
                                   ? std::optional(std::string(bytes.begin(), bytes.end()))
                                   : std::nullopt);
         }},
        {"read",
         [&](const char* path) {
             const auto file = FileSystem::File::Open(path, FileSystem::kOpenRead);
             if (!file)
                 return false;
             char buffer[64];
             uint32 done = 0;
             // The 8 bytes of content fit in the buffer, so one read can return the whole file.
             file->Read(buffer, sizeof buffer, done);
             return servesFile(std::string(buffer, done));
         }},
        {"truncate", [](const char* path) { return FileSystem::TruncateFile(path); }},
        {"rb", [&](const char* path) { return servesFile(ContentOf(OpenUnchecked(path, "rb"))); }},
        {"r+b", [&](const char* path) { return servesFile(ContentOf(OpenUnchecked(path, "r+b"))); }},
        {"ab", [](const char* path) { return ContentOf(OpenUnchecked(path, "ab")).has_value(); }},
    };
    for (const PathCall& call : calls) {
        // Every call works on a name of its own, so that nothing left by one call reaches the
        // next.
        ExpectNoWaitWhileAFifoSwapsIn(call, std::string("swapped-") + call.name, kContent);
    }
}

TEST(RegularFiles, AThreadWithADescriptorTableOfItsOwnOpensTheFileThatItNames) {
    WriteFile("mine.txt", "mine");
    WriteFile("other.txt", "other");
    const Platform::UniqueDescriptor other(open("other.txt", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(other);
    // A thread of its own, because the separate descriptor table lasts as long as the thread and
    // must not stay with the one that runs the tests.
    std::thread([&] {
        ASSERT_EQ(unshare(CLONE_FILES), 0);
        // In the thread's table alone, so that what it opens next takes the number that other.txt has in the
        // process's.
        close(other.Get());
        // An open takes the lowest free number, which is now the one that was closed. The
        // temporary gives it back at once, so the calls below get the same number. The path
        // /proc/self/fd shows the table of the main thread, where this number still means
        // other.txt.
        ASSERT_EQ(Platform::UniqueDescriptor(open("mine.txt", O_RDONLY | O_CLOEXEC)).Get(), other.Get());
        std::vector<uint8> bytes;
        EXPECT_TRUE(ReadWholeFile("mine.txt", bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "mine");
        // Opening for writing would do lasting harm to a wrong file: other.txt would be emptied.
        // The last line of the test checks that it was not.
        const FilePtr written(OpenRegularFile("mine.txt", "w"));
        EXPECT_TRUE(written && std_fputs("new", written.get()) >= 0);
    }).join();
    EXPECT_EQ(ReadFile("mine.txt"), "new");
    EXPECT_EQ(ReadFile("other.txt"), "other");
}

TEST(RegularFiles, EveryOpenServesWhatFopenOpensWhereProcCannotBeSearched) {
    constexpr char kContent[] = "[S]\nk=1\n";
    std::vector<uint8> bytes;
    // Each call, with the mode of fopen that opens what it needs.
    const std::tuple<const char*, const char*, std::function<bool()>> calls[] = {
        {"r", "r", [] { return FilePtr(OpenRegularFile("file", "r")) != nullptr; }},
        {"a", "a", [] { return FilePtr(OpenRegularFile("file", "a")) != nullptr; }},
        {"r+", "r+", [] { return FilePtr(OpenRegularFile("file", "r+")) != nullptr; }},
        {"whole", "rb", [&] { return ReadWholeFile("file", bytes) && bytes.size() == sizeof kContent - 1; }},
        {"text", "rb", [] { return std::unique_ptr<const TextFile>(TextFile::Open("file")) != nullptr; }},
        {"append", "a", [] { return TextFile::AppendLine("file", "x=2"); }},
        {"unchecked", "rb", [&] { return ContentOf(OpenUnchecked("file", "rb")) == kContent; }},
        {"checked", "r+b", [&] { return ContentOf(Open("file", "r+b")) == kContent; }},
        {"stdio", "rb", [] { return FileSystem::File::Open("file", FileSystem::kOpenRead) != nullptr; }},
        {"truncate", "wb", [] { return FileSystem::TruncateFile("file"); }},
        {"config", "rb", [] { return GetConfigInt("file", "S", "k", 0, true) == 1; }},
        {"copy", "rb", [&] { return std_copyfile("file", "copy", false) && ReadFile("copy") == kContent; }},
    };
    const bool ran = InChildWithoutProc([&] {
        // As an ordinary user, whom the mode of /proc keeps out.
        DropPrivileges();
        for (const auto& [name, mode, call] : calls) {
            // Written anew for each call, since some calls append to the file or empty it.
            WriteFile("file", kContent);
            // Shows first that this user may open the file in this mode, so a failure of the call
            // below cannot be blamed on permissions.
            EXPECT_TRUE(FilePtr(std::fopen("file", mode))) << name;
            EXPECT_TRUE(call()) << name;
        }
    });
    // Without the right to hide /proc the calls have not been tested, so the test is skipped
    // instead of passing.
    if (!ran)
        GTEST_SKIP() << "This process may not mount over /proc in a namespace of its own";
}

} // namespace
} // namespace Zorv::File
