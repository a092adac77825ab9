#include "ZorvText/Strings/FormatString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zorv {
namespace {

/// The buffer is exactly `size` units on the heap, so that the sanitizers see any step outside.
template <typename Char, typename... Values>
std::basic_string<Char> Format(uint_size size, const Char* format, Values... values) {
    std::vector<Char> buffer(size, '?');
    const uint_size length = FormatString(buffer.data(), size, format, values...);
    EXPECT_EQ(buffer.at(length), Char());
    return {buffer.data(), length};
}

TEST(FormatString, Placeholders) {
    const std::pair<std::string, const char*> cases[] = {
        {"%4 %3 %2 %1 %5", "4294967298 str 42 5 -7"},
        {"%2$d %d %d", "42 5 42"},
        {"%2d", "42d"},
        {"%6d|", "     5|"},
        {"%9", "5"},
        {"100%% abc%", "100% abc5"},
        {"%2$#06x %2$c %2$-4o|", "0x002a * 52  |"},
        {"%*d|%2$*1$d|%2$*5$d|", "   42|   42|42     |"},
        {"%3$.*1$s %3$.*5$s %3$.-2s %2$*5$.*1$d|", "str str st 00042  |"},
        {"%4$x %4$llx %4$hhu", "2 100000002 2"},
        // Conversions and modifiers that do not suit.
        {"%1$s %1$f %1$n %3$d", "5 5 5 str"},
        {"%3$ls %5$lld %5$zx %2$lc %4$Lu", "str -7 fffffff9 * 4294967298"},
        {"%3$*", "str"},
        // Faults end the text.
        {"a%*3$db", "a"},
        {"a%1$*6$db", "a"},
        {"%d%d%s%d%d|%d|", "542str2-7|"},
        {"a%" + std::string(57, '-') + "db", "a5b"},
        {"a%" + std::string(58, '-') + "db", "a"},
        {"a%" + std::string(300, '9') + "." + std::string(300, '9') + "lldb", "a"},
    };
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(Format(64, format.c_str(), 5, 42u, "str", 0x100000002ull, -7), expected) << format;
    EXPECT_EQ(Format(64, "%1", -0x100000000L), "-4294967296");
}

TEST(FormatString, OutputIsCutAndAlwaysTerminated) {
    EXPECT_EQ(Format(8, "%1|%1", "abcdefghij"), "abcdefg");
    EXPECT_EQ(Format(4, "literal"), "lit");
    EXPECT_EQ(Format(1, "%1", 5), "");
    EXPECT_EQ(FormatString<char>(nullptr, 0, "%1", 5), 0u);
}

TEST(FormatString, WideForms) {
    EXPECT_EQ(Format(32, L"€%2$3d %1", "ab", 7), L"€  7 ab");
    EXPECT_EQ(Format(5, L"%1", "abcdefg"), L"abcd");
    EXPECT_EQ(Format(32, u"€%2$3d %1", "é\U0001F600", 7), u"€  7 é\U0001F600");
    EXPECT_EQ(Format(32, U"€%2$3d %1", "é\U0001F600", 7), U"€  7 é\U0001F600");
    EXPECT_EQ(Format(4, U"%1", "ab€"), U"ab");

    // One argument gives 16-bit and 32-bit text at most 4,094 bytes of UTF-8, and a code point that is cut
    // there is left out; the text goes on after it.
    const std::string letters(5000, 'x');
    EXPECT_EQ(Format(8000, u"%1|", letters.c_str()), std::u16string(4094, u'x') + u"|");
    EXPECT_EQ(Format(8000, U"%1|", letters.c_str()), std::u32string(4094, U'x') + U"|");
    std::string accents = "a";
    for (int i = 0; i < 3000; ++i)
        accents += "é";
    EXPECT_EQ(Format(8000, U"%1|", accents.c_str()), U"a" + std::u32string(2046, U'é') + U"|");
}

} // namespace
} // namespace Zorv
