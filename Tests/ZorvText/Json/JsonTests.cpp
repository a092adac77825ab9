#include "ZorvText/Json/Reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <limits>
#include <sstream>

namespace json {
namespace {

using namespace std::string_literals;

Object Read(const std::string& text) {
    std::istringstream stream(text);
    Object root;
    Reader::Read(root, stream);
    return root;
}

UnknownElement ReadValue(const std::string& text) {
    return Read(R"({"v":)" + text + "}").begin()->element;
}

/// The message and positions of the failure.
std::string Failure(std::istream&& stream, Object& root) {
    try {
        Reader::Read(root, stream);
        return "none";
    } catch (const Reader::ScanException& failure) {
        return failure.what() + " @"s + std::to_string(failure.position);
    } catch (const Reader::ParseException& failure) {
        return failure.what() + " @"s + std::to_string(failure.begin) + "-" + std::to_string(failure.end);
    } catch (const Exception& failure) {
        return failure.what();
    }
}

std::string Failure(const std::string& text) {
    Object root;
    return Failure(std::istringstream(text), root);
}

std::string NamesOf(const Object& object) {
    std::string names;
    for (const Object::Member& member : object)
        names += member.name;
    return names;
}

TEST(JsonReader, ReadsEveryKindOfValue) {
    Object inner;
    inner.Insert({"k", Array{Null(), Array()}}, inner.end());
    const std::pair<std::string, UnknownElement> cases[] = {
        {" \t\n\v\f\rtrue ", Boolean(true)},
        {"false", Boolean(false)},
        {"null", Null()},
        {"1.5e3", Number(1500)},
        {"01", Number(1)},
        {"-.5", Number(-0.5)},
        {"2.E-1", Number(0.2)},
        {"1e-999", Number(0)},
        {R"("\"\/\\\b\f\n\r\t")", String("\"/\\\b\f\n\r\t")},
        {R"("\u0041\uZ")", String("\\u0041\\uZ")},
        {"\"a\n\0\xFF\""s, String("a\n\0\xFF"s)},
        {"{}", Object()},
        {R"([1, {"k": [null, []]}, ""])", Array{Number(1), inner, String()}},
    };
    for (const auto& [text, value] : cases)
        EXPECT_TRUE(ReadValue(text) == value) << text;
}

TEST(JsonReader, SaturatesNumbersBeyondTheRangeOfADouble) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr double kLargest = std::numeric_limits<double>::max();
    constexpr double kSmallest = std::numeric_limits<double>::denorm_min();
    const std::pair<std::string, double> cases[] = {
        {"1e999", kInfinity},
        {"-1e999", -kInfinity},
        {"1.8e308", kInfinity},
        {"1e99999999999999999999", kInfinity},
        {"-0.5e309", -kInfinity},
        {"1.7976931348623157e308", kLargest},
        {"-1.7976931348623157e308", -kLargest},
        {"1e308", 1e308},
        {"00001e308", 1e308},
        {"0e999", 0.0},
        {"4.9406564584124654e-324", kSmallest},
        {"3e-324", kSmallest},
        {"2e-324", 0.0},
        {"1e-999", 0.0},
        {"-1e-999", -0.0},
    };
    for (const auto& [text, value] : cases) {
        try {
            const double read = ReadValue(text).CastTo<Number>().Value();
            EXPECT_EQ(std::bit_cast<uint64>(read), std::bit_cast<uint64>(value)) << text << " gave " << read;
        } catch (const Exception& failure) {
            ADD_FAILURE() << text << ": " << failure.what();
        }
    }
    EXPECT_EQ(Failure(R"({"a":1e999x})"), "Unexpected character in stream: x @10");
    EXPECT_EQ(Failure(R"({"a":1e999.5})"), "Unexpected character in NUMBER token: . @5-12");
}

TEST(JsonReader, ReportsEachFaultWithItsPlace) {
    const std::pair<std::string, std::string> cases[] = {
        {" \n", "Unexpected End of token stream @0-0"},
        {"{", "Unexpected End of token stream @0-0"},
        {R"({"a":[)", "Unexpected End of token stream @0-0"},
        {R"({"a":)", "Unexpected end of token stream @0-0"},
        {R"({"a":[1,)", "Unexpected end of token stream @0-0"},
        {"[]", "Unexpected token: [ @0-1"},
        {R"({"a":1,})", "Unexpected token: } @7-8"},
        {R"({"a":[1,]})", "Unexpected token: ] @8-9"},
        {R"({"a":1 "b\t":2})", "Unexpected token: b\t @7-12"},
        {R"({"a" true})", "Unexpected token: true @5-9"},
        {"{}{}", "Expected End of token stream; found { @2-3"},
        {"{} x", "Unexpected character in stream: x @3"},
        {"{}\xFF", "Unexpected character in stream: \xFF @2"},
        {R"({"a":+1})", "Unexpected character in stream: + @5"},
        {R"({"a":tru})", "Expected string: true @9"},
        {R"({"a":nu)", "Expected string: null @7"},
        {"{\"a\\", "Expected string: \" @4"},
        {R"({"a\x"})", "Unrecognized escape sequence found in string: \\x @5"},
        {R"({"a":1.2.3})", "Unexpected character in NUMBER token: . @5-10"},
        {R"({"a":1-2})", "Unexpected character in NUMBER token: - @5-8"},
        {R"({"a":-})", "Unexpected token: - @5-6"},
        {R"({"a":1e+})", "Unexpected token: 1e+ @5-8"},
        {R"({"a":1,"A":1,"a":1})", "Object member already exists: a"},
        // A fault of the scanner wins, however late it comes.
        {"]] 1 ?!", "Unexpected character in stream: ? @5"},
        {R"({"a":1,"a":1} ?)", "Unexpected character in stream: ? @14"},
        {"{}\0?"s, "none"},
    };
    for (const auto& [text, failure] : cases)
        EXPECT_EQ(Failure(text), failure) << text;
}

TEST(JsonReader, TakesAnUnreadableStreamForAnEmptyOne) {
    Object root;
    for (const char* path : {"missing", "."})
        EXPECT_EQ(Failure(std::ifstream(path), root), "Unexpected End of token stream @0-0") << path;
}

TEST(JsonReader, AddsToTheObjectUntilAFault) {
    Object root = Read(R"({"z":0,"a":0})");
    EXPECT_EQ(Failure(std::istringstream(R"({"m":0,"n":[1,})"), root), "Unexpected token: } @14-15");
    EXPECT_EQ(Failure(std::istringstream(R"({"b":0,"z":0,"c":0})"), root), "Object member already exists: z");
    EXPECT_EQ(Failure(std::istringstream(R"({"d":0,"e":0} ?)"), root),
              "Unexpected character in stream: ? @14");
    EXPECT_EQ(NamesOf(root), "zamb");
}

TEST(JsonReader, FindsARepeatedNameAmongAnyNumberOfMembers) {
    std::string text = "{";
    for (int count = 1; count <= 150; ++count) {
        text += '"' + std::to_string(count) + "\":0,";
        ASSERT_EQ(Read(text + R"("new":0})").size(), count + 1u);
        for (const std::string& name : {"1"s, std::to_string(count)})
            ASSERT_EQ(Failure(text + '"' + name + "\":0}"), "Object member already exists: " + name);
    }
}

TEST(JsonReader, BoundsTheNesting) {
    const auto nested = [](int arrays) {
        return R"({"a":)" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
    };
    EXPECT_EQ(Failure(nested(Reader::kMaxDepth - 1)), "none");
    EXPECT_EQ(Failure(nested(100'000)), "Nesting too deep at token: [ @516-517");

    std::string objects;
    for (int i = 0; i < 100'000; ++i)
        objects += R"({"":)";
    EXPECT_EQ(Failure(objects), "Nesting too deep at token: { @2048-2049");
}

TEST(JsonElements, CastsTestTheTypeAndConversionsChangeIt) {
    UnknownElement element = String("text");
    EXPECT_EQ(element.ConvertTo<String>().Value(), "text");
    try {
        element.CastTo<Number>();
        ADD_FAILURE();
    } catch (const Exception& failure) {
        EXPECT_STREQ(failure.what(), "Bad cast");
    }
    EXPECT_EQ(element.ConvertTo<Number>().Value(), 0);
    element.ConvertTo<Array>().push_back(Boolean(true));
    element = element.CastTo<Array>().front();
    EXPECT_TRUE(element.CastTo<Boolean>().Value());
}

TEST(JsonElements, EachValueHasOneTypeAndEqualsOnlyItself) {
    const Array values = ReadValue(R"([{}, [], 0, "", false, null, 1, "a", true, [0], [0, 1], [1, 0],
                                       {"a": 0}, {"b": 0}, {"a": 0, "b": 0}, {"b": 0, "a": 0}])")
                             .CastTo<Array>();
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (std::size_t j = 0; j < values.size(); ++j)
            EXPECT_EQ(values[i] == UnknownElement(values[j]), i == j) << i << " " << j;
    }
    for (int i = 0; i < 6; ++i) {
        const UnknownElement& value = values[i];
        EXPECT_EQ(value.IsObject() | value.IsArray() << 1 | value.IsNumber() << 2 | value.IsString() << 3 |
                      value.IsBoolean() << 4 | value.IsNull() << 5,
                  1 << i);
    }
}

TEST(JsonElements, ObjectsKeepOrderAndUniqueNamesAndCopyDeeply) {
    Object object = Read(R"({"a":[],"c":0})");
    EXPECT_EQ(object.Insert({"b", {}}, object.Find("c"))->name, "b");
    EXPECT_THROW(object.Insert({"c", {}}, object.begin()), Exception);
    EXPECT_TRUE(object.Find("A") == object.end());

    const Object copy = object;
    object.begin()->element.ConvertTo<Array>().emplace_back();
    EXPECT_EQ(NamesOf(copy), "abc");
    EXPECT_TRUE(copy.begin()->element.CastTo<Array>().empty());
}

} // namespace
} // namespace json
