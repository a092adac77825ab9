/*
 * Covers splitting, joining and comparing paths, where a backslash counts as a slash on input and
 * the results use forward slashes. The functions write into buffers of a given size and report by
 * return value whether the result fitted; a result that doesn't fit becomes an empty string, so no
 * shortened path can be mistaken for a real one. The last test depends on where and under which
 * name this test program was built.
 */
#include "Support/Files.h"
#include "ZorvStandard/SystemHooks/PathFunctions.h"

#include <gtest/gtest.h>

namespace Zorv {
namespace {

TEST(Paths, SplitAndDirectory) {
    // Here dir is the split result without its final slash, and directory is what GetPathDirectory
    // returns with one. They part ways on a trailing slash: "a/b/" splits into "a/b" but has the
    // directory "a/", while "abc/", with nothing above it, stays "abc/".
    const struct {
        const char *path, *dir, *name, *ext, *directory;
    } cases[] = {
        {"a/b/c.tar.gz", "a/b", "c.tar", ".gz", "a/b/"},
        {"/x", "/", "x", "", "/"},
        {"/", "/", "", "", "/"},
        {"bare.txt", ".", "bare", ".txt", "./"},
        {"a.d\\b", "a.d", "b", "", "a.d/"},
        {"a/b/", "a/b", "", "", "a/"},
        {"abc/", "abc", "", "", "abc/"},
        {"a/b/.cfg", "a/b", "", ".cfg", "a/b/"},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.path);
        // The "?" proves that the drive is overwritten with an empty string and not just left
        // alone.
        char drive[4] = "?", dir[16], name[16], ext[16];
        ASSERT_TRUE(std_splitpath(expected.path, drive, 4, dir, 16, name, 16, ext, 16));
        EXPECT_STREQ(drive, "");
        EXPECT_STREQ(dir, expected.dir);
        EXPECT_STREQ(name, expected.name);
        EXPECT_STREQ(ext, expected.ext);
        ASSERT_TRUE(GetPathDirectory(expected.path, dir, 16));
        EXPECT_STREQ(dir, expected.directory);
    }
    EXPECT_FALSE(std_splitpath("", nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
}

TEST(Paths, Building) {
    char out[32];
    const auto join = [&](std::vector<const char*> parts) {
        return JoinPath(out, sizeof out, static_cast<uint_size>(parts.size()), parts.data()) ? out : "failed";
    };
    EXPECT_STREQ(join({"base", nullptr, "sub\\dir\\", "", "file"}), "base/sub/dir/file");
    EXPECT_STREQ(join({"base", "\\abs"}), "/abs");
    // The output buffer may also be the first part; it still holds "/abs" from the line above. As
    // a later part it would be overwritten before it is read, so that call fails.
    EXPECT_STREQ(join({out, "more"}), "/abs/more");
    EXPECT_STREQ(join({"first", out}), "failed");
    EXPECT_STREQ(join({}), "");

    std_makepath(out, sizeof out, "C:", "dir", "name", "ext");
    EXPECT_STREQ(out, "dir/name.ext");
    // Neither the slash after "dir" nor the dot before "ext" is doubled, and a missing name leaves
    // just the extension.
    std_makepath(out, sizeof out, nullptr, "dir/", nullptr, ".ext");
    EXPECT_STREQ(out, "dir/.ext");
}

TEST(Paths, WhatDoesNotFitIsNeverCutIntoAnotherPath) {
    const char* const parts[] = {"abc", "defg"};
    char out[8];
    // Apart from the last, each result is exactly 8 characters, such as "abc/defg" or "/abc.app",
    // so only the terminator is lacking room.
    const std::function<bool()> overflows[] = {
        [&] { return JoinPath(out, 8, 2, parts); },
        [&] { return std_makepath(out, 8, nullptr, "abc", "de", "f"); },
        [&] { return GetPathDirectory("abc/def/g", out, 8); },
        [&] { return std_splitpath("d/12345678", nullptr, 0, nullptr, 0, out, 8, nullptr, 0); },
        [&] { return GetAppBundlePath("/abc.app/x", out, 8); },
        [&] { return GetExecutableFileName(8, out); },
    };
    for (const auto& overflow : overflows) {
        out[0] = '?';
        EXPECT_FALSE(overflow());
        EXPECT_STREQ(out, "");
    }
}

TEST(Paths, NamesAndContainment) {
    EXPECT_STREQ(GetFileNamePart("a/b\\c:d"), "d");
    // A leading dot doesn't start an extension here, whereas std_splitpath treats the whole of
    // ".cfg" as one.
    EXPECT_EQ(GetBaseNameWithExtension("dir/.hidden", ".bak"), ".hidden.bak");
    EXPECT_EQ(GetBaseNameWithExtension("a.d/b.txt", nullptr), "b");
    EXPECT_EQ(GetBaseNameWithExtension("dir/", ".bak"), "dir/");
    EXPECT_EQ(GetFileNameWithSuffix("a\\b.txt", "bin"), "b.txtbin");
    EXPECT_EQ(GetFileNameWithSuffix("a/", "bin"), "");

    EXPECT_TRUE(IsSubPath("/Data/", "/data\\x"));
    EXPECT_TRUE(IsSubPath("/Data/", "/Data"));
    // A shared beginning isn't enough: the match has to end at a separator or at the end of the
    // path. Case and the parent's trailing slash don't count.
    EXPECT_FALSE(IsSubPath("/Data/", "/Database"));
    EXPECT_FALSE(IsSubPath("", "/a"));
}

TEST(Paths, ExecutableAndBundle) {
    char out[kMaxPath];
    ASSERT_TRUE(GetExecutableDirectory(sizeof out, out));
    EXPECT_EQ(out, Testing::BuiltFile("bin/"));
    ASSERT_TRUE(GetExecutableFileName(sizeof out, out));
    // Must match the name of the built test program, so renaming that target means changing this
    // line.
    EXPECT_STREQ(out, "StandardTests");
    EXPECT_FALSE(GetBundleDirectory(sizeof out, out));

    // The last component ending in ".app" wins, and ".apple" doesn't count although it begins the
    // same way.
    for (const char* path : {"/A.app/B.app", "/A.app/B.app/Contents/x.apple"}) {
        ASSERT_TRUE(GetAppBundlePath(path, out, sizeof out));
        EXPECT_STREQ(out, "/A.app/B.app");
    }
}

} // namespace
} // namespace Zorv
