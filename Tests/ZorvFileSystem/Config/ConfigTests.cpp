/*
 * Tests the free functions that read and write config values by path, and those that combine the
 * user's files with the shipped defaults. Tests of plain reads share one file, which Store
 * rewrites and marks so that the next read sees it. The GameConfig tests first lay out files on
 * disk and then call the functions in a child process, since the first use settles the user's
 * paths and moves old files there.
 */
#include "ZorvFileSystem/Config/Config.h"

#include "Support/Files.h"
#include "Support/Processes.h"
#include "ZorvFileSystem/Config/GameConfig.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace Zorv {
namespace {

using testing::ElementsAre;
using Testing::ReadFile;
using Testing::WriteFile;

constexpr char kPath[] = "read.cfg";

// Without the mark, reads that don't force a reload would go on answering with the pairs of an
// earlier call.
void Store(const std::string& pairs) {
    WriteFile(kPath, "[S]\n" + pairs);
    MarkConfigForReload(kPath);
}

TEST(Config, ReadsTypedValues) {
    Store("n=-2.5 4\nword=abc\nbig=8589934592");
    EXPECT_TRUE(ConfigFileExists(kPath));
    EXPECT_FALSE(ConfigFileExists("missing.cfg"));
    EXPECT_TRUE(HasConfigKey(kPath, "S", "n", false));
    EXPECT_FALSE(HasConfigKey(kPath, "S", "x", false));
    EXPECT_EQ(GetConfigInt(kPath, "S", "n", 7, false), -2);
    EXPECT_EQ(GetConfigFloat(kPath, "S", "n", 7, false), -2.5f);
    EXPECT_FALSE(GetConfigBool(kPath, "S", "word", true, false));
    EXPECT_EQ(GetConfigInt64(kPath, "S", "big", 7, false), 8589934592);
    EXPECT_EQ(GetConfigInt64(kPath, "S", "word", 7, false), 0);
    EXPECT_EQ(GetConfigInt64(kPath, "S", "x", 7, false), 7);
    // Text without a number leaves both fallbacks in place, whereas GetConfigInt64 makes 0 of the
    // same word.
    EXPECT_THAT(GetConfigVector2(kPath, "S", "word", {7, 8}, false), ElementsAre(7, 8));
    // Two numbers are present, so the last two components come from the fallbacks.
    EXPECT_THAT(GetConfigVector4(kPath, "S", "n", {5, 6, 7, 8}, false), ElementsAre(-2.5, 4, 7, 8));

    WriteFile(kPath, "[S]\nn=3");
    // The file was rewritten without a mark, so the old -2 stays until a reload is forced.
    EXPECT_EQ(GetConfigInt(kPath, "S", "n", 7, false), -2);
    EXPECT_EQ(GetConfigInt(kPath, "S", "n", 7, true), 3);
}

TEST(Config, PacksColors) {
    // Numbers are given as red, green, blue and alpha but packed with alpha on top, so "1 2 3 4"
    // becomes 04010203. Each keeps only its low byte: 257 turns into 01 and -1 into FF. A missing
    // color part counts as 0 and a missing alpha as 255, so a word gives opaque black. Only an
    // empty value yields the fallback.
    const std::pair<std::string, uint32> cases[] = {{"255 128 0", 0xFFFF8000},
                                                    {"1 2 3 4", 0x04010203},
                                                    {"257 -1", 0xFF01FF00},
                                                    {"red", 0xFF000000},
                                                    {"", 7}};
    for (const auto& [text, color] : cases) {
        Store("c=" + text);
        EXPECT_EQ(GetConfigColor(kPath, "S", "c", 7, false), color) << text;
    }
}

TEST(Config, ReadsArraysAndLists) {
    // The prefix decides the base: 0x10 is 16 and 010 is octal 8.
    Store("few=0x10 010 3\nmany=1 2 3 4 5 6 7\nempty=");
    int out[7] = {9, 9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(GetConfigIntArray(kPath, "S", "empty", out, false));
    EXPECT_TRUE(GetConfigIntArray(kPath, "S", "few", out, false));
    EXPECT_THAT(out, ElementsAre(16, 8, 3, 9, 9, 9, 9));
    EXPECT_TRUE(GetConfigIntArray4(kPath, "S", "many", out, false));
    EXPECT_THAT(out, ElementsAre(1, 2, 3, 4, 9, 9, 9));
    // At most six numbers are stored, so the seventh slot keeps its 9 although the list has seven.
    EXPECT_TRUE(GetConfigIntArray(kPath, "S", "many", out, false));
    EXPECT_THAT(out, ElementsAre(1, 2, 3, 4, 5, 6, 9));

    std::vector<std::string> list = {"old"};
    // Commas, bars and colons separate, semicolons do not. Spaces around an entry and the empty
    // entry between the two colons are dropped, and the old content of the list is replaced.
    SplitConfigList("a, b|c::d;e ", list);
    EXPECT_THAT(list, ElementsAre("a", "b", "c", "d;e"));
}

TEST(Config, CutsTextsToTheirBuffers) {
    Store("k=abcdef\nlong=" + std::string(6000, 'x'));
    char text[8] = "1234567";
    // A size of 0 means that not even a terminator may be written.
    GetConfigString("S", "k", "", text, 0, kPath, false);
    // The fallback lies inside the output buffer, one character further on, so the copy has to
    // cope with overlapping memory.
    GetConfigString("S", "x", text + 1, text, sizeof text, kPath, false);
    EXPECT_STREQ(text, "234567");
    GetConfigString("S", "k", "", text, 4, kPath, false);
    EXPECT_STREQ(text, "abc");

    const char* first = GetConfigStringStatic(kPath, "S", "long", "", false);
    EXPECT_STREQ(GetConfigStringByKeyStatic(kPath, {"S", "k"}, "", false), "abcdef");
    // Checked after the other static getter has run, which shows that the two don't share a
    // buffer. The 6000 characters are cut to 5023.
    EXPECT_EQ(first, std::string(5023, 'x'));
}

TEST(Config, APrefixedKeyOverridesThePlainOne) {
    Store("a=1\nLow_a=2\nb=3");
    // Low_a hides a, b has no prefixed twin and uses its plain value, and c exists in neither
    // form.
    for (const auto& [key, value] : {std::pair("a", 2), {"b", 3}, {"c", 7}}) {
        EXPECT_EQ(GetConfigStringWithPrefix(kPath, "Low_", "S", key, "7"), std::to_string(value));
        EXPECT_EQ(GetConfigFloatWithPrefix(kPath, "Low_", "S", key, 7), value);
    }
}

// The user's paths are fixed for the life of a process, so each of these tests takes one of its own.

TEST(GameConfig, TheUsersFileOverridesTheShippedOne) {
    WriteFile("DATA/CFG/defaults/Game.cfg", "[S]\nboth=3 3 3\nshipped=4\nblank=1 2 3");
    WriteFile("DATA/CFG/defaults/Input.ini", "[S]\nboth=Q\nshipped=W");
    WriteFile("Config/Game.cfg", "[S]\nboth=5\nblank=");
    WriteFile("Config/Input.ini", "[S]\nboth=E");
    Testing::InChildProcess([] {
        for (const auto& [key, value] : {std::pair("both", 5), {"shipped", 4}, {"neither", 7}}) {
            EXPECT_EQ(GetGameConfigInt("S", key, 7, false), value);
            EXPECT_EQ(GetGameConfigInt64("S", key, 7, false), value);
            EXPECT_EQ(GetGameConfigFloat("S", key, 7, false), value);
            EXPECT_EQ(GetGameConfigString("S", key, "7", false), std::to_string(value));
        }
        EXPECT_TRUE(GetGameConfigBool("S", "shipped", false, false));
        // The shipped value serves as the fallback for the user's, so 5 replaces only the first of
        // 3 3 3.
        EXPECT_THAT(GetGameConfigVector3("S", "both", {7, 7, 7}, false), ElementsAre(5, 3, 3));
        // A color is not merged like a vector: the user's single 5 is packed alone, with green and
        // blue at 0.
        EXPECT_EQ(GetGameConfigColor("S", "both", 7, false), 0xFF050000);
        // The blank entry in the user's file counts as none, so the shipped 1 2 3 is used.
        EXPECT_EQ(GetGameConfigColor("S", "blank", 7, false), 0xFF010203);

        const char* game = GetGameConfigString("S", "both", "", false);
        EXPECT_STREQ(GetInputConfigString("S", "both", "", false), "E");
        EXPECT_STREQ(GetInputConfigString("S", "shipped", "", false), "W");
        // The text from the game config must outlast calls for the input config, so the two cannot
        // share a buffer.
        EXPECT_STREQ(game, "5");

        WriteFile("Config/Game.cfg", "[S]");
        EXPECT_EQ(GetGameConfigInt("S", "both", 7, true), 3);
    });
}

TEST(GameConfig, MovesOldUserFilesOnceAndNeverOverANewOne) {
    WriteFile("Data/Cfg/game.cfg", "old game");
    WriteFile("Data/Cfg/Input.ini", "old input");
    WriteFile("Config/INPUT.INI", "new input");
    Testing::InChildProcess([] {
        EXPECT_EQ(GetUserGameConfigPath(), Testing::Absolute("Config/Game.cfg"));
        EXPECT_EQ(GetUserInputConfigPath(), Testing::Absolute("Config/Input.ini"));
        // The old game file is moved. The old input file stays where it is, because a new one
        // exists under a different spelling, which leaves one entry in the old folder.
        EXPECT_EQ(ReadFile("Config/Game.cfg") + ReadFile("Config/INPUT.INI"), "old gamenew input");
        EXPECT_EQ(Testing::CountEntries("Config"), 2);
        EXPECT_EQ(Testing::CountEntries("Data/Cfg"), 1);

        // Puts the file back where an old one would lie. Asking for the path again in the same
        // process must not move it a second time.
        std::filesystem::rename("Config/Game.cfg", "Data/Cfg/game.cfg");
        EXPECT_FALSE(std::filesystem::exists(GetUserGameConfigPath()));
    });
}

TEST(GameConfig, WritesTypedValuesIntoTheUsersFile) {
    Testing::InChildProcess([] {
        // Asks before the file exists, so that the last read proves that writing drops what was
        // remembered about it.
        EXPECT_EQ(GetGameConfigInt("S", "i", 7, false), 7);
        EXPECT_TRUE(WriteGameConfigBool("S", "b", true));
        EXPECT_TRUE(WriteGameConfigInt("S", "i", -3));
        EXPECT_TRUE(WriteGameConfigInt64("S", "l", INT64_MIN));
        EXPECT_TRUE(WriteGameConfigFloat("S", "f", 0.12345678f));
        EXPECT_TRUE(WriteGameConfigString("S", "s", "a b"));
        EXPECT_TRUE(WriteConfigVector3(GetUserGameConfigPath(), "S", "v", {1, -2.5f, 0x1p100f}));
        EXPECT_EQ(GetGameConfigInt("S", "i", 7, false), -3);
    });
    // A new key goes directly below its section's header, so the last one written comes first.
    // Floats get four decimals, which rounds 0.12345678 to 0.1235 but writes 2^100 out in all its
    // digits.
    EXPECT_EQ(ReadFile("Config/Game.cfg"),
              "\r\n\r\n[S]\r\nv=1.0000 -2.5000 1267650600228229401496703205376.0000"
              "\r\ns=a b\r\nf=0.1235\r\nl=-9223372036854775808\r\ni=-3\r\nb=1");
}

} // namespace
} // namespace Zorv
