/*
 * Checks the path helpers, first on text alone and then on files that the tests create. Outputs
 * are often filled beforehand with values such as "old" or 7, which shows whether a call
 * overwrites them or leaves them as they were.
 */
#include "Fixtures.h"
#include "ZorvFileSystem/FileOperations/FilePaths.h"

#include <filesystem>

namespace Zorv::File {
namespace {

using namespace Testing;

TEST(FilePaths, SplitAndNormalize) {
    // The last dot of the final element splits off the extension, so the one in "C:a.b\\file" does
    // not count. Without a dot the extension is not written at all, while "file." sets it to
    // empty.
    for (const auto& [path, expected] : {std::pair("dir/sub/file.tar.gz", "dir/sub/|file.tar|gz"),
                                         {"C:file.txt", "C:/|file|txt"},
                                         {"C:a.b\\file", "C:a.b\\|file|untouched"},
                                         {"a/.hidden", "a/||hidden"},
                                         {"file.", "|file|"},
                                         {"", "||untouched"}}) {
        std::string dir = "old", name = "old", ext = "untouched";
        SplitPath(path, dir, name, ext);
        EXPECT_EQ(dir + "|" + name + "|" + ext, expected);
    }

    // Runs of separators shrink to one slash, except at the start, where two are kept: "///a"
    // becomes "//a".
    for (const auto& [path, expected] : {std::pair("a\\\\b//c/\\", "a/b/c/"),
                                         {"\\\\host\\share", "//host/share"},
                                         {"///a", "//a"},
                                         {"", ""}}) {
        std::string text = path;
        NormalizeSeparators(text);
        EXPECT_EQ(text, expected);
    }

    Names elements;
    SplitPathElements("/a\\b//c/", elements);
    EXPECT_EQ(elements, (Names{"a", "b", "c"}));
}

TEST(FilePaths, CanonicalizeResolvesLeadingDots) {
    // Each row holds the path, the base and the result. Every leading ".." drops one element of
    // the base, so two of them turn "\\a\\b\\c\\" into "/a/", and surplus ones stop at the root.
    // Dots after an ordinary name stay.
    const char* const cases[][3] = {
        {"../x/f.txt", "/a/b", "/a/x/f.txt"},
        {"f", "/a", "/a/f"},
        {".\\..\\.\\..\\f.txt", "\\a\\b\\c\\", "/a/f.txt"},
        {"../../../f", "/a", "/f"},
        {"../f", "a", "a/f"},
        {"x/../f", "/a", "/a/x/../f"},
        {"x/", "", "x/"},
        {".config/.rc", "/a", "/a/.config/.rc"},
        {"C:\\x\\\\f.txt", "/a", "C:/x/f.txt"},
    };
    for (const auto& [path, base, expected] : cases) {
        std::string out = "old";
        CanonicalizePath(path, base, out);
        EXPECT_EQ(out, expected) << path;
    }
}

TEST(FilePaths, TheRealPathIsCopiedOnlyWhenItFits) {
    WriteFile("d/f");
    std::filesystem::create_symlink("d/f", "link");
    const std::string real = Absolute("d/f");
    const auto needed = static_cast<uint_size>(real.size() + 1);
    std::vector<char> out(needed);
    // The size needed, terminator included, comes back whether or not the path was copied, so a
    // caller has to compare it with its own capacity.
    EXPECT_EQ(GetRealPath("link", out.data(), needed - 1), needed);
    EXPECT_STREQ(out.data(), "");
    EXPECT_EQ(GetRealPath("d/../link", out.data(), needed), needed);
    EXPECT_EQ(out.data(), real);
    EXPECT_EQ(GetRealPath("missing", out.data(), needed), 0u);
}

TEST(FilePaths, TimesAreMilliseconds) {
    RunCommand("touch -d @4000000000.123999 f");
    uint64 ms = 7;
    EXPECT_FALSE(GetFileCreationTimeMs("missing", ms) || GetFileModificationTimeMs("missing", ms));
    EXPECT_EQ(ms, 7u);
    EXPECT_TRUE(GetFileModificationTimeMs("f", ms));
    // The fraction .123999 is cut to 123 ms, not rounded to 124.
    EXPECT_EQ(ms, 4'000'000'000'123u);

    EXPECT_TRUE(GetFileCreationTimeMs("f", ms));
    // 0 on a volume that does not record births.
    if (const uint64 birth = std::stoull(RunCommand("stat -c %W f"))) {
        EXPECT_EQ(ms / 1000, birth);
    }
}

TEST(FilePaths, ResolvingTakesTheFirstCandidateThatExists) {
    std::string out;
    // From the last choice to the first, so that each new file wins.
    for (const char* winner : {"d/f.png", "hd/f.png", "d/hd/f.tga", "d/hd/f", "d/hd/f.dds", "d/hd/f.png"}) {
        WriteFile(winner);
        // The empty entry in "dds;;tga" stands for no extension, which puts d/hd/f after
        // d/hd/f.dds and before d/hd/f.tga.
        ResolveFileInSubfolder(out, "d/f.png", "hd", "dds;;tga");
        EXPECT_EQ(out, winner);
    }
    // An empty list adds no such candidate: d/hd/f exists by now, yet the path comes back
    // unchanged.
    ResolveFileInSubfolder(out, "d/f.jpg", "hd", "");
    EXPECT_EQ(out, "d/f.jpg");

    // The extension has to bring its own dot, or d/f.png is not found and the given path is
    // returned.
    for (const auto& [extension, expected] : {std::pair(".png", "d/f.png"), {"png", "d/f.jpg"}}) {
        ResolveFileWithExtension(out, "d/f.jpg", extension);
        EXPECT_EQ(out, expected);
    }
}

} // namespace
} // namespace Zorv::File
