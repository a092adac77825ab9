/*
 * Exercises the file hooks and the dynamic library wrapper against a real file system, using
 * relative paths that the support helpers fill with files. A typical test builds files, links or
 * FIFOs, makes one call, then inspects what is left on disk: contents, permission bits, times and
 * the number of entries. Failures get as much attention as successes, since a refused call must
 * leave existing files as they were. Steps that change process-wide state, such as the umask,
 * privileges or the file size limit, run in a child process so that later tests don't inherit
 * them.
 */
#include "Support/Allocations.h"
#include "Support/Fifos.h"
#include "Support/Files.h"
#include "Support/Processes.h"
#include "ZorvStandard/SystemHooks/DynamicLibrary.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Zorv {
namespace {

namespace fs = std::filesystem;
using namespace Testing;

TEST(Files, TreesAreCreatedOpenToAllDespiteTheUmask) {
    InChildProcess([] {
        umask(077);
        // Under umask 077 a plain mkdir can grant nothing to group or others, so the 0777 results
        // below need the mode to be set explicitly. The tree call leaves the existing "a" at 0700,
        // while std_mkdir on that same directory succeeds and widens it.
        mkdir("a", 0700);
        EXPECT_TRUE(std_mkdir_tree("a/b\\c/"));
        EXPECT_EQ(PermissionsOf("a"), 0700u);
        EXPECT_EQ(PermissionsOf("a/b"), 0777u);
        EXPECT_EQ(PermissionsOf("a/b/c"), 0777u);
        EXPECT_TRUE(std_mkdir("a"));
        EXPECT_EQ(PermissionsOf("a"), 0777u);
        WriteFile("file");
        EXPECT_FALSE(std_mkdir_tree("file/below"));
    });
}

TEST(Files, TypeTestsSizesAndAccess) {
    WriteFile("dir/file", "12345");
    mkfifo("fifo", 0600);
    EXPECT_TRUE(IsFile("dir/file") && IsDirectory("dir"));
    EXPECT_FALSE(IsFile("dir") || IsDirectory("dir/file") || IsFileOrDirectory("fifo") || IsFile("missing"));
    EXPECT_EQ(GetFileSize("dir/file"), 5);
    EXPECT_EQ(GetFileSize("dir"), -1);
    // One byte count above 32 bits: cut to 32 bits this size would read as 5 again, so -1 shows
    // that the overflow is detected. Resizing extends the file without writing 4 GB of data.
    fs::resize_file("dir/file", (uint64{1} << 32) + 5);
    EXPECT_EQ(GetFileSize("dir/file"), -1);

    InChildProcess([] {
        // Root passes permission checks whatever the mode bits say, so the refusals expected below
        // need an unprivileged process.
        DropPrivileges();
        WriteFile("own/file");
        chmod("own/file", 0400);
        // The file is readable but not writable, so 2 (write) and 6 (read and write) are refused.
        // The other values from -1 to 8 succeed, even 3 and 7, which also contain the write bit.
        for (int mode = -1; mode <= 8; ++mode)
            EXPECT_EQ(std_access("own\\file", mode), mode != 2 && mode != 6) << mode;
    });
}

TEST(Files, AnOverLongPathFailsEvenWhenItsBeginningExists) {
    std::string path;
    while (path.size() < kMaxPath - 4)
        path += "./";
    // With an even kMaxPath the loop stops at kMaxPath - 4, so "abc" brings the path to kMaxPath -
    // 1 characters, the longest that fits with its terminator. The extra "d" below is one too
    // many, and a silent cut would name the existing "abc" again.
    path += "abc";
    WriteFile("abc");
    EXPECT_TRUE(FilePtr(std_fopen(path.c_str(), "r")));

    path += "d";
    EXPECT_FALSE(FilePtr(std_fopen(path.c_str(), "r")));
    EXPECT_FALSE(std_access(path.c_str(), kAccessExists));
    EXPECT_FALSE(std_copyfile("abc", path.c_str(), false));

    std::string deep = ".";
    while (deep.size() < kMaxPath)
        deep += "/" + std::string(200, 'd');
    // The directory really exists, so the null result has to come from the length of the resolved
    // path and not from a missing entry.
    fs::create_directories(deep);
    char resolved[kMaxPath];
    EXPECT_EQ(std_realpath(deep.c_str(), resolved), nullptr);
}

TEST(Files, DeletingSparesSpecialFilesAndLinkTargets) {
    WriteFile("dir/file");
    chmod("dir/file", 0400);
    mkfifo("fifo", 0600);
    fs::create_symlink("dir/file", "link");

    // A FIFO is skipped but still reported as success, and so is a missing path. A directory with
    // something in it is a failure.
    EXPECT_TRUE(DeletePath("fifo") && fs::exists("fifo"));
    EXPECT_TRUE(DeletePath("missing"));
    EXPECT_FALSE(DeletePath("dir"));
    EXPECT_TRUE(ForceDeletePath("link"));
    EXPECT_FALSE(fs::is_symlink("link"));
    EXPECT_EQ(PermissionsOf("dir/file"), 0400u);
    // The order matters: "dir" can be removed by DeletePath once its last file is gone.
    EXPECT_TRUE(ForceDeletePath("dir/file") && DeletePath("dir"));
    EXPECT_FALSE(fs::exists("dir"));

    // A trailing slash or "." names the link all the same.
    WriteFile("inner/locked/kept", "kept");
    // Without write permission on the directory, "kept" could go only if the mode were widened
    // first. Checking both the mode and the contents shows that the forced delete did neither
    // through the link.
    chmod("inner/locked", 0555);
    for (const char* path : {"dirlink", "dirlink/", "dirlink//", "dirlink/.", "dirlink/./", "dirlink/./."}) {
        fs::create_directory_symlink("inner/locked", "dirlink");
        EXPECT_TRUE(ForceDeletePath(path)) << path;
        EXPECT_FALSE(fs::is_symlink("dirlink")) << path;
        EXPECT_EQ(PermissionsOf("inner/locked"), 0555u) << path;
        EXPECT_EQ(ReadFile("inner/locked/kept"), "kept") << path;
        // Clears a link that a failed expectation left behind, because creating it again in the
        // next pass would throw.
        fs::remove("dirlink");
    }
    // "." or ".." at the end names no entry that could go, and nothing is widened on the way to that failure:
    // not through a link, and not the directory itself.
    fs::create_directory_symlink("inner/locked", "dirlink");
    for (const char* path :
         {"dirlink/..", "dirlink/../", "inner/locked/.", "inner/locked/./", "inner/locked/..", "inner/."}) {
        // Both modes are set again for each path, so one that wrongly widened a directory doesn't
        // make the following ones fail too.
        chmod("inner/locked", 0555);
        chmod("inner", 0555);
        EXPECT_FALSE(ForceDeletePath(path)) << path;
        EXPECT_TRUE(fs::is_symlink("dirlink")) << path;
        EXPECT_EQ(PermissionsOf("inner/locked"), 0555u) << path;
        EXPECT_EQ(PermissionsOf("inner"), 0555u) << path;
    }
    // Removing entries needs write permission on their directory, so the modes are restored for
    // whoever deletes this tree.
    chmod("inner", 0755);
    chmod("inner/locked", 0755);
}

TEST(Files, CopyKeepsDataModeAndTime) {
    const std::string data(300'000, 'x');
    WriteFile("from/tool.bin", data);
    chmod("from/tool.bin", 0751);
    // Two days back, so a copy that merely got the current time can't match.
    fs::last_write_time("from/tool.bin", fs::file_time_type::clock::now() - std::chrono::hours(48));
    WriteFile("existing/linked", "old");
    fs::create_symlink("existing/linked", "link");

    // Each pair holds the destination passed and the file that should receive the data: missing
    // parents are created, a directory takes the source's own name, and a link is written through
    // to its target.
    const std::pair<const char*, const char*> cases[] = {
        {"new/deep/copy", "new/deep/copy"}, {"existing", "existing/tool.bin"}, {"link", "existing/linked"}};
    for (const auto& [destination, result] : cases) {
        ASSERT_TRUE(std_copyfile("from/tool.bin", destination, false)) << destination;
        EXPECT_EQ(ReadFile(result), data);
        EXPECT_EQ(PermissionsOf(result), 0751u);
        EXPECT_EQ(fs::last_write_time(result), fs::last_write_time("from/tool.bin"));
    }
}

TEST(Files, ACopyNeitherWaitsOnAFifoNorTouchesADevice) {
    const PathCall calls[] = {{"copy", [](const char* path) { return std_copyfile(path, "copy", false); }}};
    ExpectFifosAndDevicesRefused(calls);
    // The source has to be judged before the destination is created, otherwise a refused call
    // would leave an empty "copy".
    EXPECT_FALSE(fs::exists("copy"));
}

TEST(Files, AFailedCopyLeavesTheDestinationAsItWas) {
    WriteFile("source", std::string(100'000, 'x'));
    WriteFile("to/file", "precious");
    // With true as the last argument an existing destination is refused. The calls after it fail
    // on a missing source, a directory as source, and the file itself, reached once through "./"
    // and once through its own directory.
    EXPECT_FALSE(std_copyfile("source", "to/file", true));
    EXPECT_FALSE(std_copyfile("missing", "to/file", false));
    EXPECT_FALSE(std_copyfile("to", "to/file", false));
    EXPECT_FALSE(std_copyfile("to/file", "to/./file", false));
    EXPECT_FALSE(std_copyfile("to/file", "to", false));
    InChildProcess([] {
        // Half the size of the source, so writing breaks off midway, after the copy has already
        // begun.
        LimitFileSize(50'000);
        EXPECT_FALSE(std_copyfile("source", "to/file", false));
    });
    EXPECT_EQ(ReadFile("to/file"), "precious");
    // A count of one shows that no partial or temporary file stays next to the original.
    EXPECT_EQ(CountEntries("to"), 1);
}

TEST(Files, ACopySurvivesTheFailureOfAnyAllocation) {
    const std::string data(100'000, 'x');
    WriteFile("source", data);
    struct Copy {
        const char* destination;
        const char* result;
    };
    // Onto a file, and into a directory under the source's name.
    for (const Copy& copy : {Copy{"to/file", "to/file"}, Copy{"to", "to/source"}}) {
        FailEachAllocation(copy.destination, [&](AllocationTrap& trap) {
            // Each run starts from the same state, whatever the previous one left. This happens
            // outside Armed, so the trap covers the copy alone.
            WriteFile("to/file", "precious");
            fs::remove("to/source");
            const bool copied = trap.Armed([&] { return std_copyfile("source", copy.destination, false); });
            if (copied) {
                EXPECT_EQ(ReadFile(copy.result), data);
            } else {
                // As it was, with nothing beside it.
                EXPECT_EQ(ReadFile("to/file"), "precious");
                EXPECT_EQ(CountEntries("to"), 1);
            }
            return copied;
        });
    }
}

TEST(DynamicLibrary, AFailedOpenLeavesNothingOpen) {
    DynamicLibrary library;
    ASSERT_NE(library.Open("libm.so.6"), nullptr);
    EXPECT_EQ(reinterpret_cast<double (*)(double)>(library.GetSymbol("sqrt"))(9), 3);
    EXPECT_EQ(library.GetSymbol("NoSuchFunction"), nullptr);
    EXPECT_EQ(library.Open("./missing.so"), nullptr);
    // The failed Open has already dropped libm, so its symbols are gone, and Close with nothing
    // open still returns 0.
    EXPECT_EQ(library.GetSymbol("sqrt"), nullptr);
    EXPECT_EQ(library.Close(), 0);
}

} // namespace
} // namespace Zorv
