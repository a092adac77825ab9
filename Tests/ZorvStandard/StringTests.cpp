/*
 * Checks the narrow and wide string helpers: bounded copying, formatting, number conversion,
 * comparison, wildcards and the parsing of dotted numbers. Many checks reuse one buffer, so an
 * expected text can be what an earlier line left there, and reordering lines changes their
 * meaning. Wildcard matching is compared with the C library's fnmatch on random input.
 */
#include "ZorvStandard/SystemHooks/StringFunctions.h"
#include "ZorvStandard/SystemHooks/WideStringFunctions.h"

#include <gmock/gmock.h>

#include <climits>
#include <random>

#include <fnmatch.h>

namespace Zorv {
namespace {

using testing::ElementsAre;

TEST(Strings, BoundedCopiesCutAndTerminate) {
    char four[4];
    EXPECT_STREQ(std_strncpy(four, 4, "abcdef", TRUNCATE), "abc");
    EXPECT_STREQ(std_strncpy(four, 4, "abcdef", 2), "ab");
    // A size of 0 leaves the buffer untouched, so "ab" from the line above remains and the next
    // call appends to it.
    EXPECT_STREQ(std_strncpy(four, 0, "x", TRUNCATE), "ab");
    EXPECT_STREQ(std_strncat(four, 4, "def", TRUNCATE), "abd");
    EXPECT_STREQ(std_strlcpy(four, 3, "xyz"), "xy");
    EXPECT_STREQ(std_strlcat(four, 4, "123"), "xy1");
    // The text is already longer than the given size of 2, so nothing is appended and nothing is
    // cut.
    EXPECT_STREQ(std_strlcat(four, 2, "123"), "xy1");
    EXPECT_STREQ(std_strncpy_utf8(four, 4, "aéb", TRUNCATE), "aé");
    // "é" takes two bytes, and after "ab" just one is left before the terminator, so the whole
    // character is dropped and not split.
    EXPECT_STREQ(std_strncpy_utf8(four, 4, "abé", TRUNCATE), "ab");
    EXPECT_STREQ(std_strncpy_utf8(four, 4, "\U0001F600", TRUNCATE), "");

    wchar_t wide[4];
    EXPECT_STREQ(std_wcslcpy(wide, 3, L"xyz"), L"xy");
    EXPECT_STREQ(std_wcslcat(wide, 4, L"123"), L"xy1");
}

TEST(Strings, MisusedCopiesFailAnAssertion) {
    // Has no terminator on purpose, for the strncat check. Each death test runs in a child
    // process, so none of them changes the buffer for the next.
    char buffer[4] = {'a', 'b', 'c', 'd'};
    EXPECT_DEATH(
        std_strncpy(buffer, 4, "abcdef", 4),
        "count != TRUNCATE \\? count < num : true\n\nDescription: String operation causes truncation.");
    EXPECT_DEATH(std_strncat(buffer, 4, "x", TRUNCATE), "num > DestLength.*non-null-terminated string");
    EXPECT_DEATH(std_strncpy(buffer, 4, nullptr, TRUNCATE), "Expression: pSrc");
    EXPECT_DEATH(std_strlcpy(buffer, 4, nullptr), "Expression: pStr");
}

TEST(Strings, PrintingReportsWhatDidNotFit) {
    char four[4];
    EXPECT_EQ(std_snprintf(four, 4, "%d", 123), 3);
    // The return value is -1, yet the buffer holds the part that fits, with its terminator.
    EXPECT_EQ(std_snprintf(four, 4, "%d", 9876), -1);
    EXPECT_STREQ(four, "987");
    EXPECT_EQ(StringPrintf("%5000d|%s", 1, "x"), std::string(4999, ' ') + "1|x");

    wchar_t wide[4];
    EXPECT_EQ(std_swprintf(wide, 4, L"%d", 98765), -1);
    EXPECT_STREQ(wide, L"987");
}

TEST(Strings, IntegersInEveryRadix) {
    char text[66];
    EXPECT_STREQ(std_itoa(-255, text, 16), "-ff");
    EXPECT_EQ(std_itoa(INT_MIN, text, 2), "-1" + std::string(31, '0'));
    EXPECT_STREQ(std_itoa(5, text, 37), "");
    EXPECT_STREQ(std_ultoa(UINT32_MAX, text, 36), "1z141z3");
    EXPECT_EQ(std_ultoa_s(5, text, sizeof text, 1), -1);
    // In radix 16 a negative 64-bit value is written as its unsigned bit pattern, unlike std_itoa
    // above, which gives a minus sign.
    EXPECT_STREQ(std_i64toa(-1, text, 16), "ffffffffffffffff");
    EXPECT_STREQ(std_i64toa(INT64_MIN, text, 10), "-9223372036854775808");
    // Radix 8 is not supported here and leaves the buffer alone, so the text from the line above
    // is still there.
    EXPECT_STREQ(std_i64toa(1, text, 8), "-9223372036854775808");
    // 2^32 + 1 would wrap to 1 in 32 bits; the result is clamped instead.
    EXPECT_EQ(std_atoi("4294967297"), INT_MAX);
}

TEST(Strings, ComparisonCaseAndSearch) {
    EXPECT_EQ(std_stricmp("abc", "ABD"), -1);
    EXPECT_EQ(std_stricmp("\x80", "a"), -1);
    // The end of a string sorts before 0x80, although the line above shows that byte sorting
    // before a letter.
    EXPECT_EQ(std_stricmp("ab", "AB\x80"), -1);
    EXPECT_EQ(std_stricmp("Ab", "aB"), 0);
    EXPECT_EQ(std_strcasecmp(nullptr, "a"), 1);
    EXPECT_EQ(std_strncasecmp(nullptr, nullptr, 1), 0);
    EXPECT_EQ(std_wcsicmp(L"Ab€", L"aB€"), 0);
    EXPECT_LT(std_wcsicmp(L"a", L"B"), 0);

    char bytes[] = "A\0BC";
    // The length governs, not the terminator: B after the zero byte is lowered, and C lies outside
    // the 3 bytes.
    EXPECT_EQ(std_strlwr(bytes, 3), 0);
    EXPECT_EQ(std::string(bytes, 4), std::string("a\0bC", 4));
    EXPECT_EQ(std_strupr(bytes, 0), 1);

    const char* text = "a.b.c";
    EXPECT_EQ(std_strrstr(text, "."), text + 3);
    EXPECT_EQ(std_strrstr(text, ""), text + 5);
    EXPECT_EQ(std_strrstr(text, "a.b.c.d"), nullptr);
    EXPECT_THAT(SplitString("a,b;", ",;"), ElementsAre("a", "b", ""));
    EXPECT_THAT(SplitString("", ","), ElementsAre(""));
}

TEST(Strings, WildcardsAgreeWithTheCLibrary) {
    EXPECT_TRUE(WildcardMatch("a.tar.txt", "*.t?t"));
    EXPECT_FALSE(WildcardMatch(nullptr, "*"));

    // A fixed seed repeats the same sequence on each run, so a mismatch can be reproduced.
    std::mt19937 random(1);
    const auto draw = [&](std::string_view alphabet) {
        std::string text(random() % 8, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        return text;
    };
    for (int i = 0; i < 50'000; ++i) {
        const std::string text = draw("abA*");
        // A star in the text is an ordinary character, in the pattern a wildcard. Both strings
        // have 0 to 7 characters, so empty ones occur too.
        const std::string pattern = draw("aB**?");
        ASSERT_EQ(WildcardMatch(text.c_str(), pattern.c_str()),
                  fnmatch(pattern.c_str(), text.c_str(), FNM_CASEFOLD) == 0)
            << text << " against " << pattern;
    }
}

TEST(Strings, WildcardsHaveNoExponentialCase) {
    std::string pattern;
    for (int i = 0; i < 100; ++i)
        pattern += "*a";
    // The text has no "b", so the match must fail. Trying every way to place 100 stars among 5000
    // letters would not finish in any useful time.
    EXPECT_FALSE(WildcardMatch(std::string(5000, 'a').c_str(), (pattern + "b").c_str()));
}

TEST(Strings, DottedNumbers) {
    uint32 address = 0;
    EXPECT_TRUE(ParseIPv4("10.0.200.1:80", address));
    // The first number goes into the highest byte: 10, 0, 200, 1 become 0A, 00, C8, 01. The port
    // is ignored.
    EXPECT_EQ(address, 0x0A00C801u);
    EXPECT_EQ(FormatIPv4(address), "10.0.200.1");
    for (const char* bad : {"10.0.0.256", "1.2.3", "1.2.3.4 ", "1.-2.3.4", "1.2.3.4294967297", ""}) {
        // Starting from 1 shows that a failure sets the address to 0. Among the bad inputs,
        // 4294967297 would pass as 1 if it wrapped in 32 bits.
        address = 1;
        EXPECT_FALSE(ParseIPv4(bad, address)) << bad;
        EXPECT_EQ(address, 0u);
    }

    uint64 version = 0;
    EXPECT_TRUE(ParseVersion64("65535.2.300.4", version));
    // Four 16-bit fields, highest first: 65535 is FFFF, 2 is 0002, 300 is 012C and 4 is 0004. That
    // is why 65536 is refused below.
    EXPECT_EQ(version, 0xFFFF0002012C0004u);
    EXPECT_EQ(FormatVersion64(version), "65535.2.300.4");
    EXPECT_FALSE(ParseVersion64("1.2.3.65536", version));
}

TEST(Strings, ErrorTexts) {
    char text[64];
    EXPECT_STREQ(GetErrorText(ENOENT, text, sizeof text), std::strerror(ENOENT));
    EXPECT_STREQ(GetErrorText(-5, text, sizeof text), "Failed to get error text");
    // Four bytes can't hold the message, which is reported as ERANGE.
    EXPECT_EQ(std_strerror(text, 4, ENOENT), ERANGE);
}

} // namespace
} // namespace Zorv
