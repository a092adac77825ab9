#include "Fixtures.h"
#include "ZorvFileSystem/FileOperations/FileUtilities.h"
#include "ZorvFileSystem/FileProvision/Iterators/FileIterator.h"
#include "ZorvFileSystem/FileProvision/Zip/ZipFileProvider.h"

#include <filesystem>

namespace Zorv::File {
namespace {

namespace fs = std::filesystem;
using namespace Testing;
using testing::UnorderedElementsAre;
using testing::UnorderedElementsAreArray;

constexpr IteratorFlags kOrders[] = {kIterateBreadthFirst, kIterateDepthFirst};

void WriteFiles(const Names& paths) {
    for (const std::string& path : paths)
        WriteFile(path, "x");
}

Names List(const char* pattern, IteratorFlags flags = 0) {
    return Drain<FileIterator>(*CreateFileIterator(pattern, flags), &FileIterator::GetFullFileName);
}

Names Walk(const char* path, const char* pattern, IteratorFlags flags) {
    return Drain(*CreateRecursiveFileIterator(path, pattern, flags), &FileIterator::GetRelativePath);
}

TEST(FileIterators, ListTheDiskEvenWithoutProviders) {
    const ProviderScope none{};
    WriteFiles({"d/a.ini", "d/a.inibin", "d/b.txt", "d/.hidden", "d/sub/c", "top"});
    EXPECT_THAT(List("d\\\\*"), UnorderedElementsAre("d/a.ini", "d/a.inibin", "d/b.txt", "d/sub/"));
    EXPECT_EQ(List("d/*", kIterateDirectoriesOnly), Names{"d/sub/"});
    EXPECT_EQ(List("t?p"), Names{"top"});
    EXPECT_EQ(List("/pro[c]"), Names{"/proc/"});
    EXPECT_EQ(List("missing/*"), Names{});

    Names names = {"kept"};
    ListMatchingFilesAndCompiled("d/*.ini", names);
    EXPECT_EQ(names, (Names{"kept", "a.ini", "a.inibin"}));
}

TEST(FileIterators, ReadOnlyMeansThatTheOwnerMayNotWrite) {
    WriteFile("f");
    for (const auto& [mode, readOnly] : {std::pair(0644, false), {0200, false}, {0444, true}, {0066, true}}) {
        std_chmod("f", mode);
        EXPECT_EQ(CreateFileIterator("f", 0)->IsReadOnly(), readOnly) << std::oct << mode;
    }
}

TEST(FileIterators, ListProvidersInOrderAndWalkIntoArchives) {
    WriteFiles({"d/both", "d/packed/deep/f"});
    RunCommand("zip -q a.zip d/both d/packed/deep/f && rm -r d/packed");
    ZipFileProvider zip;
    ASSERT_TRUE(zip.MountArchive("a.zip"));
    {
        const ProviderScope scope{Disk(), &zip};
        EXPECT_EQ(List("d/*"), (Names{"d/both", "d/both", "d/packed/"}));
    }
    const ProviderScope scope{&zip, Disk()};
    EXPECT_EQ(List("d/*"), (Names{"d/both", "d/packed/", "d/both"}));
    EXPECT_EQ(List("d/*", kIterateLooseFilesOnly), Names{"d/both"});

    // An archive lists in a known order, so the walks can be told exactly.
    for (const IteratorFlags order : {0, 1, 3})
        EXPECT_EQ(Walk("d", "*", order), (Names{"both", "packed/", "both", "packed/deep/", "packed/deep/f"}));
    EXPECT_EQ(Walk("d", "*", 2), (Names{"both", "packed/deep/f", "packed/deep/", "packed/", "both"}));
}

TEST(FileIterators, WalksGoLevelByLevelOrContentsFirst) {
    WriteFiles({"t/a/x", "t/a/b/y", "t/c", "t/e/f/g/z"});
    fs::create_directory("t/void");
    const Names all = {"a/", "a/x", "a/b/", "a/b/y", "c", "e/", "e/f/", "e/f/g/", "e/f/g/z", "void/"};

    const Names byLevel = Walk("t", "*", kIterateBreadthFirst);
    EXPECT_THAT(byLevel, UnorderedElementsAreArray(all));
    const auto depth = [](const std::string& path) { return std::count(path.begin(), path.end() - 1, '/'); };
    EXPECT_TRUE(std::ranges::is_sorted(byLevel, {}, depth));

    const Names contentsFirst = Walk("t", "*", kIterateDepthFirst);
    EXPECT_THAT(contentsFirst, UnorderedElementsAreArray(all));
    for (auto entry = contentsFirst.begin(); entry != contentsFirst.end(); ++entry)
        EXPECT_THAT(Names(entry + 1, contentsFirst.end()), Each(Not(testing::StartsWith(*entry))));
}

TEST(FileIterators, WalksFilterAndKnowTheirPaths) {
    WriteFiles({"t/dir/sub/name.TXT", "t/dir/other.bin", "t/odd.txt/f"});
    for (const IteratorFlags order : kOrders) {
        const IteratorFlags directories = order | kIterateDirectoriesOnly;
        EXPECT_THAT(Walk("t", "*.txt", order), UnorderedElementsAre("dir/sub/name.TXT", "odd.txt/"));
        EXPECT_THAT(Walk("t", "*", directories), UnorderedElementsAre("dir/", "dir/sub/", "odd.txt/"));
        EXPECT_EQ(Walk("t", "*.txt", directories), Names{"odd.txt/"});
        EXPECT_EQ(Walk("missing", "*", order), Names{});

        const auto found = CreateRecursiveFileIterator(".\\t", "name.*", order);
        ASSERT_TRUE(found->HasFile());
        EXPECT_STREQ(found->GetBasePath(), "./t");
        EXPECT_STREQ(found->GetCurrentPath(), "./t/dir/sub");
        EXPECT_STREQ(found->GetFullFileName(), "./t/dir/sub/name.TXT");
        found->Advance();
        EXPECT_DEATH(found->Advance(), "Expression: HasFile\\(\\)");
    }
    const auto empty = CreateRecursiveFileIterator(nullptr, "*", 0);
    EXPECT_FALSE(empty->HasFile());
    EXPECT_DEATH(empty->GetBasePath(), "GetBasePath");
}

TEST(FileIterators, WalksTakeNamesLiterallyAndEndOnACycle) {
    WriteFiles({"t[0]/a[1]/x", "t[0]/a1/y", "t[0]/a*/z", "t0/decoy", "outside/w"});
    fs::create_directory_symlink("..", "t[0]/a1/up");
    fs::create_directory_symlink(".", "t[0]/a1/self");
    fs::create_directory_symlink("../outside", "t[0]/out");
    fs::create_directory_symlink("../t[0]", "outside/back");
    for (const IteratorFlags order : kOrders) {
        EXPECT_THAT(Walk("t[0]", "*", order),
                    UnorderedElementsAreArray(Names{"a[1]/", "a[1]/x", "a1/", "a1/y", "a1/up/", "a1/self/",
                                                    "a*/", "a*/z", "out/", "out/w", "out/back/"}));
    }
}

TEST(DeleteDirectoryTree, RemovesAllInsideAndNothingOutside) {
    WriteFiles(
        {"t*/.dot/.file", "t*/a[1]/f", "t*/back\\slash", "t*/locked", "t-sibling/keep", "outside/keep"});
    std_chmod("t*/locked", 0444);
    std_chmod("outside/keep", 0400);
    fs::create_directory_symlink("../outside", "t*/folder-link");
    fs::create_symlink("../outside/keep", "t*/file-link");
    fs::create_symlink("nowhere", "t*/dangling");
    fs::create_directory_symlink("outside", "root-link");

    for (const char* path : {"t*", "root-link/", "outside/keep", "missing"})
        EXPECT_TRUE(DeleteDirectoryTree(path)) << path;
    EXPECT_THAT(Walk("", "*", 0),
                UnorderedElementsAre("t-sibling/", "t-sibling/keep", "outside/", "outside/keep"));
    EXPECT_EQ(PermissionsOf("outside/keep"), 0400u);
}

TEST(DeleteDirectoryTree, LeavesEveryDirectoryWhenAFileWillNotGo) {
    InChildProcess([] {
        DropPrivileges();
        // A directory whose files cannot be deleted, and one that cannot even be read, among others that are
        // removed before or after it.
        for (const int mode : {0555, 0}) {
            WriteFiles({"t/a/f", "t/m/f", "t/stuck/f", "t/y/f", "t/z/f"});
            std_chmod("t/stuck", mode);
            EXPECT_FALSE(DeleteDirectoryTree("t")) << mode;
            std_chmod("t/stuck", 0755);
            EXPECT_THAT(Walk("t", "*", 0), UnorderedElementsAre("a/", "m/", "stuck/", "stuck/f", "y/", "z/"))
                << mode;
            EXPECT_TRUE(DeleteDirectoryTree("t"));
        }
    });
}

} // namespace
} // namespace Zorv::File
