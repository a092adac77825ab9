/*
 * Checks the text an event becomes before it is posted. The first tests fill a MivoEvent and read
 * back its flat data, in which a NUL ends each key and each value. The later ones pass such data
 * to the JSON writers, where order, commas and escapes all count. Expected warnings are compared
 * as exact lines taken from a RecordedLog.
 */
#include "RecordedLog.h"
#include "mivo/Json.h"

#include <gmock/gmock.h>

#include <cfloat>
#include <climits>
#include <ctime>
#include <sstream>

namespace mivo::detail {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::EndsWith;

TEST(MivoEvent, KeepsCleanValuesInTheByteOrderOfTheirKeys) {
    RecordedLog log;
    const std::int64_t before = std::time(nullptr) * 1000;
    MivoEvent event("table\n");
    const std::int64_t timestamp = event.getTimestamp();
    EXPECT_GE(timestamp, before);
    // Whole seconds are rounded down, so a millisecond timestamp may lie up to 999 above them; the
    // bound leaves room for that.
    EXPECT_LE(timestamp, (std::time(nullptr) + 2) * 1000);

    event.add("\xC3\xA9", "last");
    event.add("b", "x\r\ny\t\x04");
    event.add("a\n", "\0\1\2\3"s);
    event.add("b", "second");
    event.set("B", "old");
    event.set("B", "n\new");
    // Values lose \0 to \3, CR and LF but keep tab and \x04, while the key "a\n" keeps its
    // newline. Bytes sort as unsigned: B (0x42), a (0x61), b, then 0xC3.
    EXPECT_EQ(event.getData(), "B\0new\0a\n\0\0b\0xy\t\x04\0\xC3\xA9\0last\0"s);
    EXPECT_THAT(log.Take(), ElementsAre("W MivoEvent::add: Keeping the first value of key: b"));
    // A key whose value was cleaned down to nothing is still found; null means the key is absent.
    EXPECT_STREQ(event["a\n"], "");
    EXPECT_EQ(event["a"], nullptr);

    event.clear();
    EXPECT_EQ(event.getData(), "");
    EXPECT_EQ(event.getTableName(), "table\n");
    EXPECT_EQ(event.getTimestamp(), timestamp);
}

TEST(MivoEvent, CleaningCopiesOnlyWhenItMust) {
    const std::string clean = "\t\x7F\x80\xFF";
    std::string out = "untouched";
    // The returned address tells which string holds the result: the input itself when nothing had
    // to go, otherwise `out`.
    EXPECT_EQ(&cleanString(clean, out), &clean);
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(&cleanString("a\r\nb", out), &out);
    EXPECT_EQ(out, "ab");
}

TEST(MivoEvent, NumbersAreFixedPointWhateverTheGlobalLocale) {
    struct CommasAndGroups : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    const std::locale previous = std::locale::global(std::locale(std::locale(), new CommasAndGroups));

    MivoEvent event("t");
    event.add("a", 0.5f);
    event.add("b", -1234567.89);
    event.addReal("c", 3.14159, 2);
    event.addReal("d", 0.1f, 10);
    event.set("a", 1.5f);
    event.set("e", 1e20);
    event.setReal("c", 2.0, 0);
    event.setReal("f", 0.26f, 1);
    std::ostringstream out;
    translate_event(event, "h", "a", out);
    // The stream was made under the altered locale and keeps it; restoring the global one here
    // stops later tests from inheriting it.
    std::locale::global(previous);

    EXPECT_EQ(out.str(), R"({"messageType":"t","timestamp":")" + std::to_string(event.getTimestamp()) +
                             R"(","hostname":"h","application":"a","a":"1.5000","b":"-1234567.8900","c":"2",)"
                             R"("d":"0.1000000015","e":"100000000000000000000.0000","f":"0.3"})");

    // No double needs more than 1074 decimals, the count for the smallest subnormal, 2^-1074, so a
    // larger precision is cut to that.
    event.setReal("longest", -DBL_MAX, ULONG_MAX);
    EXPECT_THAT(event["longest"], EndsWith("858368." + std::string(1074, '0')));
}

TEST(MivoJson, EscapesWhatItMustAndLeavesTheStreamAsItWas) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain / \x7F \xC3\xA9 \0"s, "plain / \x7F \xC3\xA9 \0"s},
        {"\\a\"", R"(\\a\")"},
        {"\b\t\n\f\r", R"(\b\t\n\f\r)"},
        {"\x01-\x0B-\x1F ", R"(\u0001-\u000B-\u001F )"},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(needs_esc(text.data(), text.size()), text != escaped) << escaped;
        std::ostringstream out;
        json_esc(out, text.data(), text.size());
        out << ' ' << 171 << ' ';
        json_kv(out, text.data(), text.size(), text.data(), text.size());
        EXPECT_EQ(out.str(), escaped + " 171 \"" + escaped + "\":\"" + escaped + '"');
    }
}

TEST(MivoJson, AnIncompletePairIsLeftOutTogetherWithItsComma) {
    const std::string warning = "W translate_data: invalid format, truncated?";
    const struct {
        std::string data;
        std::string json;
        bool warns;
    } cases[] = {
        {"", "", false},
        {"\0\0k\0v\0"s, R"("":"","k":"v")", false},
        {"key", "", true},
        {"k\0v\0key\0"s, R"("k":"v")", true},
        {"k\0v\0key\0value"s, R"("k":"v")", true},
    };
    RecordedLog log;
    for (const auto& [data, json, warns] : cases) {
        std::ostringstream out;
        translate_data(data, out);
        EXPECT_EQ(out.str(), json);
        EXPECT_EQ(log.Take(), std::vector(warns, warning)) << json;
    }

    MivoEvent event("t");
    EXPECT_THAT(translate_event(event, "h\"", "a\\"), EndsWith(R"("hostname":"h\"","application":"a\\"})"));
    // The NUL inside the key splits the data into split, key and value: the first two form a pair,
    // and value, left without a partner, is dropped with the warning.
    event.add("split\0key"s, "value");
    EXPECT_THAT(translate_event(event, "h", "a"), EndsWith(R"("application":"a","split":"key"})"));
    EXPECT_THAT(log.Take(), ElementsAre(warning));
}

} // namespace
} // namespace mivo::detail
