#include "ZorvText/Translation/Translation.h"

#include "Support/Allocations.h"
#include "Support/Bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace Zorv::Translation {
namespace {

using namespace std::string_literals;
using Testing::Pack;
using Testing::Patched;
using Entries = std::map<std::string, std::string>;

constexpr uint32 kBTRA = 0x41525442;

// These two keys share a hash.
constexpr char kTwinA[] = "eprruq";
constexpr char kTwinB[] = "VLLWVF";

uint32 Hash(const std::string& key) {
    uint32 hash = 2166136261;
    for (const char c : key)
        hash = hash * 16777619 ^ static_cast<uint32>(std::tolower(c));
    return hash;
}

/// A binary table with the entries in the order given.
std::string Image(uint32 magic, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string records, texts;
    for (const auto& [key, value] : entries) {
        records += Pack(Hash(key));
        for (const std::string& text : {key, value}) {
            records += Pack(static_cast<int32>(12 * entries.size() + texts.size() - records.size()));
            texts += text + '\0';
        }
    }
    return Pack(magic, 0u, static_cast<uint32>(entries.size())) + records + texts;
}

bool Merge(Table& table, const std::string& bytes) {
    // An exact block, so that a sanitizer sees any read past it.
    const std::vector<char> block(bytes.begin(), bytes.end());
    return table.Merge(block.data(), block.size());
}

std::string BytesOf(const Table& table) {
    return {table.GetBuffer().begin(), table.GetBuffer().end()};
}

Entries EntriesOf(const Table& table) {
    Entries entries;
    for (Table::Iterator entry = table.Begin(); entry != table.End(); ++entry)
        EXPECT_TRUE(entries.emplace(entry.GetKey(), entry.GetValue()).second);
    return entries;
}

Entries Parse(const std::string& bytes) {
    Table table;
    EXPECT_TRUE(Merge(table, bytes));
    return EntriesOf(table);
}

std::string Find(const Table& table, const char* key) {
    std::string value = "absent";
    const bool found = table.Find(key, value);
    EXPECT_EQ(found, value != "absent");
    return value;
}

TEST(Translation, WritesItsImageSortedAndPackedAndFindsKeysInAnyCase) {
    ASSERT_EQ(Hash(kTwinA), Hash(kTwinB));
    Table table;
    EXPECT_EQ(BytesOf(table), "BTRA\0\0\0\0\0\0\0\0"s);
    EXPECT_EQ(Find(table, "a"), "absent");

    ASSERT_TRUE(Merge(table, Image(12, {{kTwinB, "second"}, {"a", "x"}, {kTwinA, "first"}, {"B", ""}})));
    EXPECT_EQ(BytesOf(table), Image(kBTRA, {{"B", ""}, {"a", "x"}, {kTwinA, "first"}, {kTwinB, "second"}}));
    EXPECT_EQ(Find(table, "A"), "x");
    EXPECT_EQ(Find(table, "b"), "");
    EXPECT_EQ(Find(table, kTwinA), "first");
    EXPECT_EQ(Find(table, kTwinB), "second");
    EXPECT_EQ(Find(table, "c"), "absent");

    table.Clear();
    EXPECT_EQ(BytesOf(table), BytesOf(Table()));
    ASSERT_TRUE(Merge(table, Image(kBTRA, {{kTwinA, "first"}})));
    EXPECT_EQ(Find(table, kTwinB), "absent");
}

TEST(Translation, LoadsAnImageAsItIsAndMergesOneIntoOtherEntries) {
    const std::string image = Image(kBTRA, {{"B", "new"}, {"a", "one"}}) + "padding";
    Table table;
    ASSERT_TRUE(Merge(table, image));
    ASSERT_TRUE(table.Load(table.GetBuffer().data(), table.GetBuffer().size()));
    ASSERT_TRUE(Merge(table, ""));
    EXPECT_EQ(BytesOf(table), image);

    const std::string lines = "tr \"B\" = \"old\"\ntr \"A\" = \"other case\"";
    ASSERT_TRUE(table.Load(lines.data(), lines.size()));
    EXPECT_EQ(EntriesOf(table), (Entries{{"A", "other case"}, {"B", "old"}}));
    ASSERT_TRUE(Merge(table, image));
    EXPECT_EQ(EntriesOf(table), (Entries{{"A", "other case"}, {"B", "new"}, {"a", "one"}}));
}

TEST(Translation, OlderImagesNeedNoHashesAndMayShareTexts) {
    const std::string image = Image(12, {{"k", "early"}, {"j", "unused"}, {"k", "late"}});
    // The second value now is the tail of the first.
    EXPECT_EQ(Parse(Patched(Patched(image, 12, 0), 32, 19)), (Entries{{"j", "arly"}, {"k", "late"}}));
    EXPECT_EQ(Parse(Image(12, {})), Entries());
}

TEST(Translation, RefusesDamagedImagesAndUTF16) {
    std::vector<std::string> damaged = {
        Image(kBTRA, {{"a", "x"}, {"B", "y"}}),
        Image(kBTRA, {{kTwinB, "x"}, {kTwinA, "y"}}),
        Patched(Image(kBTRA, {{"a", "x"}}), 12, 7),
        "\xFF\xFEt\0r\0"s,
        "\xFE\xFF\0t\0r"s,
    };
    for (const uint32 magic : {kBTRA, 12u}) {
        const std::string sound = Image(magic, {{"B", "y"}, {"a", "x"}});
        for (std::size_t size = 12; size < sound.size(); ++size)
            damaged.push_back(sound.substr(0, size));
        for (const int count : {3, 0x15555556, -1})
            damaged.push_back(Patched(sound, 8, count));
        for (const int offset : {0, 16, -33, INT32_MAX, INT32_MIN}) {
            damaged.push_back(Patched(sound, 28, offset));
            damaged.push_back(Patched(sound, 32, offset));
        }
    }
    for (const std::string& start : {Image(kBTRA, {}), Image(kBTRA, {{"kept", "text"}})}) {
        Table table;
        ASSERT_TRUE(Merge(table, start));
        for (const std::string& bytes : damaged) {
            EXPECT_FALSE(Merge(table, bytes)) << testing::PrintToString(bytes);
            ASSERT_EQ(BytesOf(table), start);
        }
        EXPECT_FALSE(table.Load(damaged[0].data(), damaged[0].size()));
        EXPECT_EQ(EntriesOf(table), Entries());
    }
}

TEST(Translation, ReadsTextLines) {
    const std::pair<std::string, Entries> cases[] = {
        {" \ttr\t\"a b\" \t= \"one\" \t", {{"a b", "one"}}},
        {"\xEF\xBB\xBFtr\"a\"=\"\"\r\n\r\ntr\"b\"=\"2\"\rtr\"c\"=\"3\"\n",
         {{"a", ""}, {"b", "2"}, {"c", "3"}}},
        {R"(tr "a" = "x" "y\n")", {{"a", R"(x" "y\n)"}}},
        {"tr \"a\"=\"1\"\ntr \"A\"=\"2\"\ntr \"a\"=\"3\"", {{"a", "3"}, {"A", "2"}}},
        {"tr \"\" = \"x\"\ntr \"a\" = \"x\";\n# tr \"b\" = \"x\"\nTR \"c\" = \"x\"\ntr \"d\" =\n\"x\"", {}},
        {"tr \"a\"=\"1\"\0\ntr \"b\"=\"2\""s, {{"a", "1"}}},
        {"BTRA is the binary form\ntr \"a\"=\"1\"", {{"a", "1"}}},
    };
    for (const auto& [text, entries] : cases)
        EXPECT_EQ(Parse(text), entries) << text;
}

TEST(Translation, CopesWithVeryLongLines) {
    const std::string quotes(1'000'000, '"');
    const std::string blanks(1'000'000, ' ');
    const Entries entries = Parse("tr \"long\" = \"" + quotes + blanks + "\"\n" + "tr \"no\" = " + quotes +
                                  blanks + "x\n" + blanks + "tr \"" + blanks + "\ntr \"last\" = \"\"");
    EXPECT_TRUE(entries == (Entries{{"long", quotes + blanks}, {"last", ""}}));
}

TEST(Translation, ReadsJsonAndTakesAFaultyTableForTextLines) {
    const auto table = [](const std::string& version, const std::string& members) {
        return R"({"note": 0, "translations": {)" + members + R"(}, "version": )" + version + "}";
    };
    const std::string a = R"("a": {"id": 4, "value": "x\n"})";
    const std::pair<std::string, Entries> cases[] = {
        {"\xEF\xBB\xBF" + table("1.9", a + R"(, "b": {}, "c": {"value": ""})"), {{"a", "x\n"}, {"c", ""}}},
        {table("1", a + R"(, "b": "text", "c": {"value": ""})"), {{"a", "x\n"}}},
        {table("1", a + R"(, "b": {"value": 2}, "c": {"value": ""})"), {{"a", "x\n"}}},
        {table("1", a + ", \"a\0b\": {\"value\": \"y\0z\"}"s), {{"a", "y"}}},
        {table("1", a + ", " + a), {}},
        {table("2", a), {}},
        {table("1e300", a), {}},
        {table("1e999", a), {}},
        {table("1", a + R"(, "b": {"size": -1e999, "value": "y"}, "c": {"size": 1e-999, "value": ""})"),
         {{"a", "x\n"}, {"b", "y"}, {"c", ""}}},
        {R"({"note": 1e999, "version": 1, "translations": {)" + a + "}}", {{"a", "x\n"}}},
        {table("\"1\"", a), {}},
        {R"({"translations": {)" + a + "}}", {}},
        {R"({"version": 1})", {}},
        {table("1", a) + "\ntr \"line\" = \"y\"", {{"line", "y"}}},
    };
    for (const auto& [text, entries] : cases)
        EXPECT_EQ(Parse(text), entries) << text;
}

TEST(Translation, AMergeThatRunsOutOfMemoryChangesNothing) {
    const std::string start = Image(kBTRA, {{"kept", "text"}});
    const std::string json = R"({"version": 1, "translations": {"a": {"value": "more than a short text"}}})";
    Table table;
    ASSERT_TRUE(Merge(table, start));
    for (long failAt = 1;; ++failAt) {
        try {
            Testing::AllocationWatch watch;
            watch.failAt = failAt;
            Merge(table, json);
            break;
        } catch (const std::bad_alloc&) {
            ASSERT_EQ(BytesOf(table), start);
        }
    }
    EXPECT_EQ(EntriesOf(table), (Entries{{"a", "more than a short text"}, {"kept", "text"}}));
}

} // namespace
} // namespace Zorv::Translation
