#include "ZorvText/Strings/CaseFolding.h"
#include "ZorvText/Strings/TextConversion.h"
#include "ZorvText/Strings/Tokenize.h"
#include "ZorvText/Strings/UTF8.h"

#include <gmock/gmock.h>

#include <iconv.h>

namespace Zorv {
namespace {

using testing::ElementsAre;

template <typename To>
std::basic_string<To> Iconv(std::u32string text, const char* encoding) {
    std::basic_string<To> result(4 * text.size(), To());
    char* in = reinterpret_cast<char*>(text.data());
    char* out = reinterpret_cast<char*>(result.data());
    std::size_t inLeft = text.size() * sizeof(char32_t), outLeft = result.size() * sizeof(To);
    const iconv_t converter = iconv_open(encoding, "UTF-32LE");
    EXPECT_EQ(iconv(converter, &in, &inLeft, &out, &outLeft), 0u);
    iconv_close(converter);
    result.resize(result.size() - outLeft / sizeof(To));
    return result;
}

TEST(Conversion, AgreesWithIconvAcrossUnicode) {
    std::u32string text = U"\x7F\x80\x7FF\x800\xFFFF\x10000\x10FFFF";
    for (char32_t codePoint = 1; codePoint <= kMaxCodePoint; codePoint += 37) {
        if (!IsSurrogate(codePoint))
            text += codePoint;
    }
    const std::string utf8 = Iconv<char>(text, "UTF-8");
    const std::wstring units = WideFromUTF16(Iconv<char16_t>(text, "UTF-16LE").c_str());

    EXPECT_TRUE(IsValidUTF8(utf8.c_str()));
    EXPECT_TRUE(UTF8ToWide(utf8) == units);
    EXPECT_TRUE(WideStringToUTF8(units) == utf8);
    EXPECT_TRUE(UTF8ToUTF32(utf8.c_str()) == text);
    EXPECT_TRUE(UTF8ToWString(utf8.c_str()) == WideFromUTF32(text.c_str()));
    EXPECT_TRUE(UTF32ToUTF8(text.c_str()) == utf8);
}

TEST(Conversion, StrictDecodingNamesTheFaultAndStaysPut) {
    const std::pair<std::string_view, int> cases[] = {
        {"", 1},         {"\xE2\x82", 1},     {"\x80", 2},         {"\xF8\x80", 2},         {"\xE2\x41", 3},
        {"\xC0\x80", 4}, {"\xE0\x9F\xBF", 4}, {"\xED\xA0\x80", 5}, {"\xF4\x90\x80\x80", 5},
    };
    for (const auto& [bytes, result] : cases) {
        const char* cursor = bytes.data();
        EXPECT_EQ(DecodeUTF8Strict(&cursor, cursor + bytes.size(), nullptr), result);
        EXPECT_EQ(cursor, bytes.data());
        EXPECT_EQ(IsValidUTF8(bytes.data()), bytes.empty());
    }
    EXPECT_THROW(UTF8ToWString("\x80"), std::range_error);
    EXPECT_THROW(UTF8ToUTF16("\U0001F600"), std::range_error);
    EXPECT_THROW(UTF16ToUTF8(u"\U0001F600"), std::range_error);
}

TEST(Conversion, LenientDecodingTakesAnything) {
    std::string text;
    EXPECT_TRUE(NormalizeUTF8("\xA9\xC1\x81\xC3\x29", text));
    EXPECT_EQ(text, "©Aé");
    NormalizeUTF8("a\xC0\x80z", text);
    EXPECT_EQ(text, "a");
    EXPECT_EQ(NormalizeUTF8String("ab"), std::string("ab\0", 3));
}

TEST(Conversion, NothingIsReadPastACutSequence) {
    const std::vector<char> bytes = {'\xF0', '\x9F'};
    wchar_t units[4] = {};
    EXPECT_EQ(UTF8ToUTF16Units(bytes.data(), 2, units, 4), 2);
    EXPECT_STREQ(units, L"\xF0\x9F");
    EXPECT_EQ(UTF8ToWide("a\xE2\x82"), L"a\xE2\x82");
    const char* cursor = "\xF0";
    EXPECT_EQ(DecodeUTF8(&cursor), 0xF0u);

    const std::vector<wchar_t> lead = {0xD83D};
    EXPECT_EQ(UTF16UnitsToUTF8(lead.data(), 1, nullptr, 0), 3);
    EXPECT_EQ(WideStringToUTF8({lead[0]}), "\xED\xA0\xBD");
}

TEST(Conversion, OverflowLandsInTheLastElement) {
    std::vector<wchar_t> units(2);
    EXPECT_EQ(UTF8ToUTF16Units("abc", -1, nullptr, 0), 4);
    EXPECT_EQ(UTF8ToUTF16Units("abc", 3, units.data(), 2), 2);
    EXPECT_THAT(units, ElementsAre(L'a', L'c'));
    EXPECT_EQ(UTF8ToUTF16Units("abc", -1, units.data(), 2), 2);
    EXPECT_THAT(units, ElementsAre(L'a', L'\0'));
}

TEST(Tokens, TokenizeDropsEmptyPiecesAndSplitKeepsThem) {
    std::vector<std::string> tokens = {"stale"};
    EXPECT_TRUE(Tokenize(";a;,b;", ";,", tokens, false));
    EXPECT_THAT(tokens, ElementsAre("a", "b"));
    EXPECT_FALSE(Tokenize(";;", ";", tokens, false));
    std::vector<std::wstring> wide = {L"kept"};
    TokenizeWide(L" a b", wide, L" ");
    EXPECT_THAT(wide, ElementsAre(L"kept", L"a", L"b"));

    EXPECT_THAT(Split("a;;;b;;", ";;"), ElementsAre("a", ";b", ""));
    EXPECT_THAT(Split("", ";"), ElementsAre(""));
    EXPECT_THAT(Split(L"whole", L""), ElementsAre(L"whole"));
}

TEST(CaseFolding, KeepsTheLengthAndWhatItDoesNotKnow) {
    EXPECT_EQ(ToLowerCopy(std::string("A\0B\xC9", 4)), std::string("a\0b\xC9", 4));
    std::wstring wide = L"AŁ\U0001F600";
    ToLowerInPlace(wide);
    EXPECT_EQ(wide, L"aŁ\U0001F600");
    WideToLower(L"MiXed", wide);
    EXPECT_EQ(wide, L"mixed");
}

} // namespace
} // namespace Zorv
