#include "ZorvText/Strings/StringEditing.h"

#include "Support/Allocations.h"
#include "Support/Files.h"
#include "Support/Processes.h"
#include "ZorvText/Strings/Base64.h"
#include "ZorvText/Strings/HashedString.h"
#include "ZorvText/Strings/PackStrings.h"
#include "ZorvText/Strings/StringInternTable.h"

#include <gtest/gtest.h>

#include <numeric>

namespace Zorv {
namespace {

using namespace std::string_literals;
using Cases = std::initializer_list<std::pair<std::string, std::string>>;

template <typename Edit>
void ExpectEdits(Edit edit, Cases cases) {
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(edit(text), expected) << "of '" << text << "'";
}

/// The same for an edit that is given one string as both its input and its output.
template <typename Edit>
void ExpectEditsInPlace(Edit edit, Cases cases) {
    ExpectEdits([&](std::string text) { return edit(text), text; }, cases);
}

TEST(StringEditing, Trims) {
    ExpectEdits(TrimSpacesCopy, {{"  a b  ", "a b"}, {" \ta\n ", "\ta\n"}, {"   ", "   "}, {"", ""}});
    ExpectEdits([](auto& text) { return TrimChar(text, 'x'); }, {{"xxaxbxx", "axb"}, {"xxx", ""}, {"", ""}});
    EXPECT_EQ(TrimChar("\0a\0"s, '\0'), "a");
    ExpectEditsInPlace([](auto& text) { TrimAnyOf(text, text, " \t\n"); },
                       {{" \ta b\n", "a b"}, {"\n ", ""}});
}

TEST(StringEditing, CutsAndExtracts) {
    ExpectEdits([](auto& text) { return CutAtAnyOf(text, "#;"); },
                {{"key=value;x#y", "key=value"}, {"#a", ""}, {"a", "a"}});
    ExpectEdits([](auto& text) { return ExtractBetween(text, '(', ')'); }, {{"f(a(b))", "a(b)"},
                                                                            {"abc", "abc"},
                                                                            {"()", ""},
                                                                            {"a(b", "b"},
                                                                            {"a)b", "a"},
                                                                            {")a", ""},
                                                                            {"a(", ""},
                                                                            {"a)(b", "a)(b"},
                                                                            {"", ""}});
    ExpectEdits([](auto& text) { return ExtractBetween(text, '|', '|'); },
                {{"a|b|c|d", "b|c"}, {"a|b", "a|b"}});
    ExpectEditsInPlace([](auto& text) { ExtractAngleBracketed(text.c_str(), text); },
                       {{"Name <id>", "id"}, {"a>b<c<d>e>", "c<d"}, {"a>b", "a"}, {"a<b", "b"}, {"a", "a"}});
    ExpectEditsInPlace([](auto& text) { ExtractAfterAt(text.c_str(), text); },
                       {{"x@y", "y"}, {"x@y@z", "y"}, {"x", "x"}, {"x@", ""}});
}

TEST(StringEditing, ReplacesFromTheLeftWithoutSearchingReplacements) {
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("a.b.", ".", ".."), "a..b..");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    ExpectEditsInPlace([](auto& text) { EscapeAngleBrackets(text, text); },
                       {{"a<b>&c<", "a&lt;b&gt;&c&lt;"}});

    EXPECT_EQ(ReplaceAllNoCase(L"Oh Hello, HELLO X", L"hellO", L"Bye"), L"Oh Bye, Bye X");
    EXPECT_EQ(ReplaceAllNoCase(L"Ab", L"a", L"a"), L"Ab");
    EXPECT_EQ(ReplaceAllNoCase(L"ab", L"a", L"A"), L"Ab");
    EXPECT_EQ(ReplaceIfEqualNoCase(L"Yes", L"YES", L"1"), L"1");
    EXPECT_EQ(ReplaceIfEqualNoCase(L"Yess", L"YES", L"1"), L"Yess");
    EXPECT_EQ(ReplaceIfEqualNoCase(L"Yes", L"YES", L"YES"), L"Yes");
    EXPECT_EQ(ReplaceIfEqualNoCase(L"", L"", L"1"), L"");
}

TEST(StringEditing, AppendsFormattedTextOfAnyLengthAlsoFromItself) {
    const std::string start(5000, 'a');
    std::string text = start;
    EXPECT_EQ(AppendFormat(text, "%d%s", 42, text.c_str()), 5002);
    EXPECT_EQ(AppendFormat(text, "x%lc", wint_t{0xD800}), -1);
    EXPECT_EQ(text, start + "42" + start);
}

TEST(Base64, AgreesWithTheSystemToolForEveryByteAndPadding) {
    for (const unsigned length : {0, 1, 2, 768, 769, 770}) {
        std::vector<unsigned char> bytes(length);
        std::iota(bytes.begin(), bytes.end(), 250);
        Testing::WriteFile("bytes", std::string(bytes.begin(), bytes.end()));
        const std::string text = Testing::RunCommand("base64 -w 0 bytes");
        EXPECT_EQ(Base64Encode(bytes.data(), length), text);

        std::vector<unsigned char> decoded(text.begin(), text.end());
        Base64Decode(decoded, decoded);
        EXPECT_EQ(decoded, bytes);
        Base64Decode(decoded, text);
        EXPECT_EQ(decoded, bytes);
    }
}

TEST(Base64, DecodingEndsAtTheFirstForeignCharacter) {
    ExpectEdits(Base64DecodeString, {{"TWFu\nTWFu", "Man"},
                                     {"TQ==TWFu", "M"},
                                     {"TWE", "Ma"},
                                     {"TQ", "M"},
                                     {"T", ""},
                                     {"TWFuT-WF", "Man"},
                                     {"TW\xE9u", "M"},
                                     {" TWFu", ""}});
}

TEST(HashedString, HashFollowsTheText) {
    HashedString name("Ab"s);
    EXPECT_EQ(name.GetHash(), 'a' * 16u + 'b');
    const HashedString taken = std::move(name);
    EXPECT_EQ(name.GetHash(), HashedString::Hash(name.GetText().c_str()));
    name = "C"s;
    EXPECT_EQ(name.GetText() + taken.GetText(), "CAb");
    EXPECT_EQ(name.GetHash(), uint32{'c'});
}

TEST(PackStrings, AppendsAndSkipsEmptyStrings) {
    std::vector<char> block;
    std::vector<uint32> offsets;
    PackStrings(block, offsets, {"ab", "", "c"});
    PackStrings(block, offsets, {"d"});
    EXPECT_EQ(std::string(block.begin(), block.end()), "ab\0c\0d\0"s);

    std::vector<wchar_t> wideBlock;
    PackStrings(wideBlock, offsets, {L"xy", L"z"});
    EXPECT_EQ(std::wstring(wideBlock.begin(), wideBlock.end()), L"xy\0z\0"s);
    EXPECT_EQ(offsets, (std::vector<uint32>{0, 3, 5, 0, 3}));
}

TEST(StringInternTable, KeepsOneLastingCopyOfEachTextAndFreesThemAll) {
    const Testing::AllocationWatch watch;
    {
        StringInternTable table;
        const char* first = table.Intern("x"s.c_str());
        for (int n = 0; n < 1000; ++n)
            EXPECT_EQ(table.Intern(std::to_string(n).c_str()), std::to_string(n));
        EXPECT_EQ(table.Intern("x"), first);
        EXPECT_STREQ(first, "x");
        EXPECT_NE(table.Intern("X"), first);
        // These two have the same hash.
        EXPECT_NE(table.Intern("costarring"), table.Intern("liquid"));
    }
    EXPECT_EQ(watch.releases, watch.allocations);
}

} // namespace
} // namespace Zorv
