/*
 * Tests the ini scanner and the config file class that puts text and compiled caches behind typed
 * getters. The Load helpers write files under fixed names and open them, while Text and ScalarsOf
 * read one key through several getters and check that these agree on whether it exists. The
 * IniText and ConfigFile tests cover text, and the ConfigCache tests cover caches, the refusal of
 * damaged ones and the order in which the sources hide each other.
 */
#include "ZorvFileSystem/Config/ConfigFile.h"

#include "CacheBuilder.h"
#include "Support/Files.h"
#include "Support/LogCapture.h"
#include "Support/Processes.h"
#include "ZorvFileSystem/Config/IniText.h"

#include <gmock/gmock.h>

#include <cmath>

#include <utime.h>

namespace Zorv {
namespace {

using namespace std::string_literals;
using Testing::CacheBuilder;
using testing::ElementsAre;
using Testing::WriteFile;

// The first name is the one that shows up in the cache warning, the second holds the defaults and
// the third is the file itself. A cache lies beside its text under the same name with "bin" added.
ConfigFile Load(const char* path = "own.cfg") {
    return {"name.cfg", "defaults.cfg", path};
}

ConfigFile LoadText(const std::string& text) {
    WriteFile("own.cfg", text);
    return Load();
}

ConfigFile LoadCache(const CacheBuilder& cache) {
    WriteFile("own.cfgbin", cache.Build());
    return Load();
}

std::string Text(const ConfigFile& file, const char* key) {
    std::string value;
    const bool found = file.GetString(value, "S", key, "absent");
    // "absent" doubles as the mark for a missing key, so no test file may store it as a value.
    EXPECT_EQ(found, value != "absent");
    EXPECT_EQ(found, file.HasKey("S", key));
    return value;
}

/// What GetInt, GetInt64, GetFloat and GetBool make of a key. Outputs start as 9 and fallbacks are 7.
using Scalars = std::tuple<int32, int64, float, bool>;

Scalars ScalarsOf(const ConfigFile& file, const char* key, bool expectFound = true) {
    Scalars out = {9, 9, 9, false};
    EXPECT_EQ(file.GetInt(std::get<0>(out), "S", key, 7), expectFound);
    EXPECT_EQ(file.GetInt64(std::get<1>(out), "S", key, 7), expectFound);
    EXPECT_EQ(file.GetFloat(std::get<2>(out), "S", key, 7), expectFound);
    // The result of GetBool is not checked, because a cached number has a key but yields no bool.
    // Starting from false with a fallback of true makes the fallback visible.
    file.GetBool(std::get<3>(out), "S", key, true);
    return out;
}

TEST(IniText, ScansTheDialectWithItsQuirks) {
    // A key runs on over line ends until its equals sign, so a stray line or an indented # joins
    // the next key. Quotes are dropped only as a matching pair, after a semicolon has already cut
    // the value. A bracket opens a section even behind stray text, which is why b[0]=2 gives
    // section 0 with an empty key. A carriage return ends a value but not a comment, so "#
    // comment\ra=1" swallows a=1.
    const std::pair<std::string, std::string> cases[] = {
        {"[Video]\r\n Width \t= 1280 ; pixels\r\nb=2#c=3", "Video|Width|1280,Video|b|2,"},
        {"# a=1\n'b=2\n ;c=3\n[S]d=4\n#e=5", "S|d|4,"},
        {"[S]\na==1\nb= = 2=3\nc=\nd=", "S|a|1,S|b|2=3,S|c|,S|d|,"},
        {"[S]\na=\"x y\"\nb=\"x\nc=\"\nd=\"x'\ne=\"x;y\"\nf=' \"x\" '",
         "S|a|x y,S|b|\"x,S|c|\",S|d|\"x',S|e|\"x,S|f| \"x\" ,"},
        {"[S]\n\t# note\na=1\nstray\nb=2\n\t=3", "S|# note\na|1,S|stray\nb|2,S||3,"},
        {"[ S ]a=1\n[T\nU]b=2\n[]c=3", " S |a|1,T\nU|b|2,|c|3,"},
        {"\xEF\xBB\xBF[S]\nstray\n\t[T]\na=1\nb[0]=2", "T|a|1,0||2,"},
        {"[S]\nstray ; [T]\na=1", "S|a|1,"},
        {"[S]\n# comment\ra=1\nb=2\rc=3", "S|b|2,S|c|3,"},
        {"[S]\na=1\n[T\nb=2", "S|a|1,"},
        {"[S]\na=1\0x\n\0[T]b=2"s, "S|a|1\0x,T|b|2,"s},
    };
    for (const auto& [text, expected] : cases) {
        std::string pairs;
        IniScanner scanner(text);
        // Next gives an empty result at the end of the text.
        while (const auto pair = scanner.Next())
            pairs.append(pair->section).append("|").append(pair->key).append("|").append(pair->value) += ',';
        EXPECT_EQ(pairs, expected) << text;
    }
}

TEST(ConfigFile, PassesMegabytesOfStrayTextQuickly) {
    // Nothing in these four million characters ends the stray text. A scan that started over at
    // each one would need about 8 * 10^12 steps and miss the limit by far.
    const std::string text = std::string(4'000'000, 'x') + "[S]a=1";
    EXPECT_LT(Testing::MillisecondsTaken([&] { EXPECT_EQ(Text(LoadText(text), "a"), "1"); }), 20'000);
}

TEST(ConfigFile, KeysIgnoreCaseAndCanBeMadeInSteps) {
    const ConfigFile file = LoadText("[Video]\nWidth=1");
    const ConfigKey section("VIDEO");
    int32 value = 0;
    // The section's hash is carried on with the key's name, so a caller can hash a section once
    // and use it for many keys. Case makes no difference in either part.
    EXPECT_TRUE(file.GetInt(value, ConfigKey(section.hash, section.section, "wIDTH").hash, 0));
    EXPECT_EQ(value, 1);
    // The separator between the names is part of the hash, so moving a letter across it gives
    // another key.
    EXPECT_FALSE(file.HasKey("VideoW", "idth"));
}

TEST(ConfigFile, TheFirstValueStaysAndOnlyTheOwnFileIsWarnedAbout) {
    Testing::LogCapture log("#L|#G|#M");
    // The second b is dropped without a warning because it stands in the defaults. A pair outside
    // a section is reported for both files, with an empty value shown as NULL.
    WriteFile("defaults.cfg", "lost=\n[S]\na=3\nb=4\nb=5");
    const ConfigFile file = LoadText("x=1\n[S]\na=1\n[s]\nA=2");
    EXPECT_EQ(Text(file, "a"), "1");
    EXPECT_EQ(Text(file, "b"), "4");
    EXPECT_THAT(
        log.TakeLines(),
        ElementsAre(" ERROR|DBG;DSK|Key/value pair found outside section ([x, 1] in own.cfg\n",
                    "  WARN|DBG;DSK|Duplicate key/value pair ([A, 2] in own.cfg\n",
                    " ERROR|DBG;DSK|Key/value pair found outside section ([lost, NULL] in defaults.cfg\n"));
}

TEST(ConfigFile, TypesTextWhenItIsRead) {
    // The number is read as far as it goes, so "-12.75x" gives -12 and -12.75. A value of 2^33
    // stops at INT32_MAX for GetInt but fits the wider getters.
    const std::pair<std::string, Scalars> cases[] = {
        {"-12.75x", {-12, -12, -12.75f, true}},
        {"TRUE", {1, 1, 0, true}},
        {"False", {0, 9, 0, false}},
        {"abc", {0, 9, 0, false}},
        {"", {0, 9, 0, false}},
        {"0.5", {0, 0, 0.5f, false}},
        {"8589934592", {INT32_MAX, 8589934592, 8589934592.0f, true}},
    };
    for (const auto& [text, scalars] : cases)
        EXPECT_EQ(ScalarsOf(LoadText("[S]\nk=" + text), "k"), scalars) << text;
    EXPECT_EQ(ScalarsOf(Load(), "other", false), Scalars(7, 7, 7, true));
}

TEST(ConfigFile, VectorsTakeWhatTheTextHasAndFallbacksAreExact) {
    const ConfigFile file = LoadText("[S]\nv=1 2.5 -3");
    float two[2] = {};
    float three[3] = {};
    float four[4] = {9, 9, 9, 9};
    EXPECT_TRUE(file.GetVector2(two, "S", "v", {7, 7}));
    EXPECT_THAT(two, ElementsAre(1, 2.5));
    // The text has three numbers, so the fourth component keeps the 9 it started with instead of
    // taking the fallback 7. A key that exists never mixes in fallbacks here.
    EXPECT_TRUE(file.GetVector4(four, "S", "v", {7, 7, 7, 7}));
    EXPECT_THAT(four, ElementsAre(1, 2.5, -3, 9));
    // None of these values would survive being written as short decimal text, so the fallback has
    // to be copied as floats.
    EXPECT_FALSE(file.GetVector3(three, "S", "other", {1e-9f, 1.0f / 3, 3e38f}));
    EXPECT_THAT(three, ElementsAre(1e-9f, 1.0f / 3, 3e38f));

    std::string text = "old";
    // A null fallback clears the output instead of leaving the old text in it.
    EXPECT_FALSE(file.GetString(text, "S", "other", nullptr));
    EXPECT_EQ(text, "");
}

TEST(ConfigFile, ReloadsAndTracksTheTimeOfItsName) {
    const auto touch = [](std::time_t time) {
        WriteFile("name.cfg");
        const utimbuf times = {time, time};
        utime("name.cfg", &times);
    };
    touch(1000);
    // Loading comes after the first touch, so 1000 is the time that later changes are measured
    // against.
    ConfigFile file = LoadText("[S]\na=1");
    EXPECT_FALSE(file.HasFileChanged("NAME.cfg"));
    touch(2000);
    EXPECT_TRUE(file.HasFileChanged("name.cfg"));
    EXPECT_EQ(file.StoreModificationTime("name.cfg"), 2000);
    EXPECT_EQ(file.StoreModificationTime("missing"), 0);

    WriteFile("own.cfg", "");
    EXPECT_FALSE(Load().HasData());
    for (const char* path : {"own.cfg", "missing", ".", static_cast<const char*>(nullptr)})
        EXPECT_EQ(static_cast<uint32>(file.ParseText(path, false)), 0x80004005);

    WriteFile("defaults.cfg", "[S]\nb=2");
    // The own file is empty by now, but the defaults are enough for success. The old value of a
    // must be gone.
    EXPECT_TRUE(file.ReloadText());
    EXPECT_EQ(Text(file, "a") + Text(file, "b"), "absent2");
}

// One or more entries for each type the cache knows. Types 2, 6, 8 and 10 store tenths in single
// bytes, so 15 means 1.5 and 255 means 25.5. The two texts fill a pool of 12 bytes, 5 for "true"
// and 7 for "12.5 2" with their terminators.
CacheBuilder EveryType() {
    CacheBuilder cache;
    cache.Add(0, "int32", -100'000).Add(0, "int32b", 5).Add(1, "float", -1234567.5f).Add(1, "small", 0.1f);
    cache.Add(2, "tenths", uint8{15}).Add(3, "int16", int16{-300}).Add(4, "uint8", uint8{200});
    cache.Add(5, "on", true).Add(5, "off", false).Add(6, "tenths3", uint8{1}, uint8{20}, uint8{255});
    cache.Add(7, "float3", 1.0f, 2.5f, 3.0f)
        .Add(8, "tenths2", uint8{5}, uint8{10})
        .Add(9, "float2", -1.0f, 1e-7f);
    cache.Add(10, "tenths4", uint8{1}, uint8{2}, uint8{3}, uint8{4})
        .Add(11, "float4", 4.0f, 3.0f, 2.0f, 1.0f);
    cache.AddText("word", "true").AddText("numbers", "12.5 2").Add(13, "int64", int64{0x5'0000'0003});
    return cache;
}

TEST(ConfigCache, ConvertsScalarsAndRendersEveryType) {
    const ConfigFile file = LoadCache(EveryType());
    // Only bits and texts give a bool; the others fall back to true.
    const std::tuple<const char*, const char*, Scalars> scalars[] = {
        {"int32", "-100000", {-100'000, -100'000, -100'000, true}},
        {"int32b", "5", {5, 5, 5, true}},
        {"float", "-1.23457e+06", {-1234567, -1234567, -1234567.5f, true}},
        {"small", "0.1", {0, 0, 0.1f, true}},
        {"tenths", "1.5", {1, 1, 1.5f, true}},
        {"int16", "-300", {-300, -300, -300, true}},
        {"uint8", "200", {200, 200, 200, true}},
        {"on", "1", {1, 1, 1, true}},
        {"off", "0", {0, 0, 0, false}},
        {"word", "true", {0, 9, 0, false}},
        {"numbers", "12.5 2", {12, 12, 12.5f, true}},
        {"int64", "21474836483", {3, 0x5'0000'0003, 21474836483.0f, true}},
    };
    for (const auto& [key, text, values] : scalars) {
        EXPECT_EQ(Text(file, key), text);
        EXPECT_EQ(ScalarsOf(file, key), values) << key;
    }
    const std::pair<const char*, const char*> others[] = {
        {"tenths2", "0.5 1"},  {"float2", "-1 1e-07"}, {"tenths3", "0.1 2 25.5"},
        {"float3", "1 2.5 3"}, {"float4", "4 3 2 1"},  {"tenths4", "0.1 0.2 0.3 0.4"},
        {"missing", "absent"},
    };
    // A vector can be rendered as text and counts as present, but no scalar getter accepts it.
    for (const auto& [key, text] : others) {
        EXPECT_EQ(Text(file, key), text);
        EXPECT_EQ(ScalarsOf(file, key, false), Scalars(7, 7, 7, true)) << key;
    }
}

TEST(ConfigCache, OnlyShortVectorsComeFromText) {
    const ConfigFile file = LoadCache(EveryType().AddText("four", "1 2 3 4"));
    float two[2] = {};
    float three[3] = {};
    float four[4] = {};
    EXPECT_TRUE(file.GetVector2(two, "S", "numbers", {7, 7}));
    EXPECT_THAT(two, ElementsAre(12.5, 2));
    // A stored vector answers only to its own size; three floats are not cut down to two.
    EXPECT_FALSE(file.GetVector2(two, "S", "float3", {7, 7}));
    EXPECT_TRUE(file.GetVector3(three, "S", "four", {7, 7, 7}));
    // The text holds two numbers, one too few. The output is its own fallback here, so the earlier
    // 1 2 3 must come through unharmed.
    EXPECT_FALSE(file.GetVector3(three, "S", "numbers", three));
    EXPECT_THAT(three, ElementsAre(1, 2, 3));
    // Four components are never taken from a cached text, even if it has all of them.
    EXPECT_FALSE(file.GetVector4(four, "S", "four", {7, 7, 7, 7}));
    EXPECT_TRUE(file.GetVector4(four, "S", "tenths4", {7, 7, 7, 7}));
    EXPECT_THAT(four, ElementsAre(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST(ConfigCache, EachGetterPrefersItsOwnKindAndFloatsSaturate) {
    CacheBuilder cache;
    // The same key exists under six types with a different value in each, so every result tells
    // which entry was used. GetInt takes the int64 1 before the int32 2, and GetFloat takes 3
    // before the tenths.
    cache.Add(13, "k", int64{1}).Add(0, "k", 2).Add(1, "k", 3.0f).Add(2, "k", uint8{40}).Add(5, "k", false);
    cache.AddText("k", "15").Add(1, "huge", -1e30f).Add(1, "nan", NAN);
    const ConfigFile file = LoadCache(cache);
    EXPECT_EQ(ScalarsOf(file, "k"), Scalars(1, 1, 3, false));
    EXPECT_EQ(Text(file, "k"), "15");
    // A float beyond an integer's range stops at its limit, and NaN becomes 0.
    EXPECT_EQ(ScalarsOf(file, "huge"), Scalars(INT32_MIN, INT64_MIN, -1e30f, true));
    EXPECT_EQ(std::get<0>(ScalarsOf(file, "nan")), 0);
}

TEST(ConfigCache, BitsSpanBytesAndARepeatedKeyIsAbsent) {
    CacheBuilder cache;
    for (int i = 0; i < 17; ++i)
        cache.Add(5, std::to_string(i), i % 3 == 0);
    // The int64 lies behind the bits, so it reads as -5 only if the reader steps over all three
    // bytes that 17 bits occupy.
    const ConfigFile file = LoadCache(cache.Add(13, "after", int64{-5}));
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(Text(file, std::to_string(i).c_str()), i % 3 == 0 ? "1" : "0") << i;
    EXPECT_EQ(Text(file, "after"), "-5");

    uint32 index = 0;
    // Two equal hashes make the lookup fail, though the index of the first one has been written by
    // then.
    EXPECT_FALSE(ConfigFile::FindCompiledIndex(5, {1, 5, 5, 0x8000'0000}, index));
    EXPECT_EQ(index, 1u);
}

TEST(ConfigCache, ADamagedOneIsRefusedWholeForTheText) {
    const std::string sound = EveryType().Build();
    // Two other version bytes, a last text without its terminator, an offset of 12 that lies just
    // past the 12-byte pool, and a text entry with no pool at all.
    std::vector<std::string> damaged = {
        '\1' + sound.substr(1),
        '\3' + sound.substr(1),
        sound.substr(0, sound.size() - 1) + 'x',
        EveryType().Add(12, "outside", uint16{12}).Build(),
        CacheBuilder().Add(12, "no pool", uint16{0}).Build(),
    };
    // Every shorter prefix, down to the empty file, has to be refused as well.
    for (std::size_t size = 0; size < sound.size(); ++size)
        damaged.push_back(sound.substr(0, size));

    Testing::LogCapture log("#L|#G|#M");
    WriteFile("own.cfg", "[S]\nword=text");
    WriteFile("defaults.cfgbin", CacheBuilder().Build());
    for (const std::string& bytes : damaged) {
        WriteFile("own.cfgbin", bytes);
        const ConfigFile file = Load();
        // The int32 entries come early and are often intact, yet they must not be used. The file's
        // own text answers instead.
        EXPECT_EQ(Text(file, "word") + Text(file, "int32"), "textabsent") << bytes.size();
        EXPECT_EQ(log.TakeText(),
                  "  WARN|DBG;DSK|ConfigFile: Old version needs to be recompiled: 'name.cfg'\n");
    }
}

TEST(ConfigCache, TheOwnCacheReplacesAllTextExceptForRecItems) {
    const std::string cache = CacheBuilder().AddText("a", "cache").AddText("b", "cache").Build();
    // The text wins when the name contains "recitems" in any case and ends in .ini. A folder of
    // that name does not count, unless the file's name is nothing but the extension, as in
    // "RecItems/.ini".
    const std::pair<std::string, std::string> cases[] = {
        {"own.cfg", "cachecache"},          {"RecItems.cfg", "cachecache"},
        {"RecItems/own.ini", "cachecache"}, {"Myrecitems2.INI", "textabsent"},
        {"RecItems/.ini", "textabsent"},
    };
    for (const auto& [path, values] : cases) {
        WriteFile(path, "[S]\na=text");
        WriteFile(path + "bin", cache);
        const ConfigFile file = Load(path.c_str());
        EXPECT_EQ(Text(file, "a") + Text(file, "b"), values) << path;
    }

    // Empty but for the two mask bits that mean nothing.
    WriteFile("own.cfgbin", "\2\0\0\0\xC0"s);
    EXPECT_TRUE(Load().HasData());
    // own.cfg still holds a=text from the loop above, so an empty cache is enough to hide it.
    EXPECT_EQ(Text(Load(), "a"), "absent");
}

TEST(ConfigCache, TheDefaultsCacheLiesUnderBothTexts) {
    WriteFile("defaults.cfgbin", EveryType().Build());
    EXPECT_EQ(Text(Load(), "int32"), "-100000");

    WriteFile("defaults.cfg", "[S]\nint16=2");
    const ConfigFile file = LoadText("[S]\nint32=1");
    // Three layers in one string: 1 from the own text, 2 from the defaults' text, which hides the
    // cached -300, and 200 from the defaults' cache.
    EXPECT_EQ(Text(file, "int32") + Text(file, "int16") + Text(file, "uint8"), "12200");
    EXPECT_EQ(ScalarsOf(file, "int32"), Scalars(1, 1, 1, true));
    EXPECT_EQ(ScalarsOf(file, "tenths"), Scalars(1, 1, 1.5f, true));
    EXPECT_EQ(ScalarsOf(file, "word"), Scalars(0, 7, 0, false));
    float two[2] = {};
    EXPECT_TRUE(file.GetVector2(two, "S", "float2", {7, 7}));
    EXPECT_THAT(two, ElementsAre(-1, 1e-7f));
}

} // namespace
} // namespace Zorv
