// [script] JsonHelper, LuaTableParser, StringEx / StringExtensions and MultiKeyDictionary.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/log/LogSinks.h"
#include "script/JsonHelper.h"
#include "script/LuaTableParser.h"
#include "script/MultiKeyDictionary.h"
#include "script/StringEx.h"
#include "script/StringExtensions.h"

namespace tessary::test {
namespace {

// Pins how JSON text and typed values convert both ways and how failures surface. ToJson and To
// log an error and return an empty or default value, TryToJson and TryTo return false and clear
// their output, and ToObject and JsonToDictionary throw JsonError on malformed text. Captured log
// counts add up until Clear, so the order of calls matters in the tests that count errors. The
// last two tests cover formatting through one shared builder and a two-level dictionary whose
// operator[] creates the inner map on first access.
TEST(JsonHelperTest, IsNullAcceptsExactlyTheThreeSpellings) {
    for (const char* text : {"null", "NULL", "Null"}) EXPECT_TRUE(JsonHelper::IsNull(text)) << text;
    for (const char* text : {"nULL", "NuLL", "nulL", "NUll", "nuLl", "NulL", "nUlL", "nULl", "NUlL", "NuLl",
                             "nUll", "NULl", "nuLL", "null ", " null", "", "nul"}) {
        EXPECT_FALSE(JsonHelper::IsNull(text)) << text;
    }
}

TEST(JsonHelperTest, ToJsonIsCompactAndLogsErrors) {
    ScopedLogCapture log;
    EXPECT_EQ(JsonHelper::ToJson({{"inner_version", "12"}}), R"({"inner_version":"12"})");
    EXPECT_EQ(JsonHelper::ToJson(std::map<std::string, int>{{"a", 1}, {"b", 2}}), R"({"a":1,"b":2})");
    // This is 2^53 + 1, which a double cannot hold; a detour through floating point would print a
    // last digit of 2.
    EXPECT_EQ(JsonHelper::ToJson(nlohmann::json(std::int64_t{9007199254740993})), "9007199254740993");

    // The byte 0xFF never occurs in valid UTF-8, so the string cannot be serialised.
    EXPECT_EQ(JsonHelper::ToJson(nlohmann::json("bad \xFF byte")), "");
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
    // Starts non-empty so that the check below proves the failed call cleared it.
    std::string json = "stale";
    EXPECT_FALSE(JsonHelper::TryToJson(nlohmann::json("bad \xFF byte"), json));
    EXPECT_EQ(json, "");
    // Still 1, the entry left by the ToJson call above.
    EXPECT_EQ(log->Count(LogLevel::Error), 1u) << "TryToJson does not log";
}

TEST(JsonHelperTest, ToAndTryToReadTypedValuesAndGiveDefaultsOnBadText) {
    ScopedLogCapture log;
    EXPECT_EQ((JsonHelper::To<std::map<std::string, int>>(R"({"a":1})")),
              (std::map<std::string, int>{{"a", 1}}));
    EXPECT_EQ(JsonHelper::To<std::int64_t>("-9223372036854775808"), INT64_MIN);

    for (const char* text : {"", "null", "NULL", "Null"}) {
        // Clears the previous round's entry, which would otherwise satisfy the Contains check for
        // this text.
        log->Clear();
        EXPECT_TRUE((JsonHelper::To<std::map<std::string, int>>(text).empty()));
        EXPECT_TRUE(log->Contains(LogLevel::Error, "Parse failed!")) << text;
    }
    log->Clear();
    EXPECT_EQ(JsonHelper::To<std::vector<int>>("[1, 2"), std::vector<int>{});
    EXPECT_EQ(log->Count(LogLevel::Error), 1u) << "the JSON error is logged";
    EXPECT_EQ(JsonHelper::To<int>(R"("text")"), 0) << "a type mismatch is a JSON error too";

    std::map<std::string, std::string> map{{"stale", "x"}};
    EXPECT_TRUE(JsonHelper::TryTo(R"({"k":"v"})", map));
    EXPECT_EQ(map, (std::map<std::string, std::string>{{"k", "v"}}));
    // The last text is valid JSON, but its number 1 does not convert to a string, so that failure
    // comes from the conversion rather than the parse. The map must end up empty either way, with
    // neither the stale entry nor a partial result.
    for (const char* text : {"", "Null", "{", R"({"k":1})"}) {
        map = {{"stale", "x"}};
        EXPECT_FALSE(JsonHelper::TryTo(text, map)) << text;
        EXPECT_TRUE(map.empty()) << text;
    }
}

TEST(JsonHelperTest, ToObjectReportsInvalidAndTooDeepJsonToItsCaller) {
    EXPECT_EQ(JsonHelper::ToObject(R"([1,{"a":null}])"), nlohmann::json::parse(R"([1,{"a":null}])"));
    EXPECT_THROW(JsonHelper::ToObject("{\"a\":}"), JsonError);
    EXPECT_THROW(JsonHelper::ToObject(""), JsonError);
    const std::string deep(100000, '[');
    try {
        // The closing brackets balance the text, so depth is its only fault, and the message check
        // tells that error from a syntax error.
        JsonHelper::ToObject(deep + std::string(100000, ']'));
        ADD_FAILURE() << "expected JsonError";
    } catch (const JsonError& e) {
        EXPECT_NE(std::string(e.what()).find("deeper than"), std::string::npos) << e.what();
    }
    // Exactly MaxDepth levels are still accepted: the limit is inclusive.
    const std::string ok = std::string(JsonHelper::MaxDepth, '[') + std::string(JsonHelper::MaxDepth, ']');
    EXPECT_NO_THROW(JsonHelper::ToObject(ok));
    // The real depth is 1. The escaped quote does not end the string, so the four brackets after
    // it are text as well.
    EXPECT_NO_THROW(JsonHelper::ToObject(R"(["[[[[[[[[[[[[\"[[[["])"))
        << "brackets inside strings do not count";
}

TEST(LuaTableParserTest, ConvertsObjectsIntoNestedMaps) {
    // Empty text gives a null pointer, neither an empty dictionary nor the JsonError that ToObject
    // throws for it.
    EXPECT_EQ(LuaTableParser::JsonToDictionary(""), nullptr);
    auto d = LuaTableParser::JsonToDictionary(R"({"a":1,"b":[{"c":true},2.5]})");
    ASSERT_TRUE(d);
    ASSERT_EQ(d->size(), 2u);
    ASSERT_TRUE(d->at("a").Is<std::int64_t>());
    EXPECT_EQ(d->at("a").As<std::int64_t>(), 1);
    const JsonList& b = d->at("b").As<JsonList>();
    ASSERT_EQ(b.size(), 2u);
    const auto& c = b[0].As<std::shared_ptr<JsonDictionary>>();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->at("c").As<bool>());
    EXPECT_DOUBLE_EQ(b[1].As<double>(), 2.5);

    // Covers both sides of the integer limit: 2^63 - 1 stays an int64, while 2^64 - 1 does not fit
    // and becomes a double.
    auto e = LuaTableParser::JsonToDictionary(
        R"({"big":9223372036854775807,"o":{"s":"x","n":null},"nested":[[1,2],3],"u":18446744073709551615})");
    EXPECT_EQ(e->at("big").As<std::int64_t>(), INT64_MAX);
    EXPECT_EQ(e->at("o").As<std::shared_ptr<JsonDictionary>>()->at("s").As<std::string>(), "x");
    EXPECT_TRUE(e->at("o").As<std::shared_ptr<JsonDictionary>>()->at("n").Is<std::nullptr_t>());
    EXPECT_EQ(e->at("nested").As<JsonList>()[0].As<nlohmann::json>(), nlohmann::json::parse("[1,2]"))
        << "nested arrays stay JSON values";
    EXPECT_TRUE(e->at("u").Is<double>()) << "beyond 64-bit signed";

    EXPECT_EQ(JsonHelper::ToJson(*d), R"({"a":1,"b":[{"c":true},2.5]})") << "and back";
    EXPECT_THROW(LuaTableParser::JsonToDictionary("[1]"), JsonError) << "not an object";
    EXPECT_THROW(LuaTableParser::JsonToDictionary("{"), JsonError);
}

TEST(StringHelpersTest, AppendAndFormatInTheSharedBuilder) {
    EXPECT_EQ(StringEx::Append("ab", "cd"), "abcd");
    EXPECT_EQ(StringExtensions::Format("{0}", 7), "7");
    // Doubled braces print as one literal brace, so "{{{2}}}" is a brace, argument 2 and a brace:
    // "{3.5}".
    EXPECT_EQ(StringExtensions::Format("{1}-{0}-{{{2}}}", "a", "b", 3.5), "b-a-{3.5}");
    EXPECT_EQ(StringExtensions::Format("{0}{1}{2}{3}{4}{5}", 1, 2, 3, 4, 5, 6), "123456");
    // Longer than the 512 checked below, and followed by another Format call that reuses the
    // builder; a result that pointed into the builder would change.
    const std::string first = StringExtensions::Format("{0}", std::string(600, 'x'));
    EXPECT_EQ(StringExtensions::Format("{0}", "y"), "y");
    EXPECT_EQ(first.size(), 600u) << "results are copies, not views of the builder";
    EXPECT_GE(StringExtensions::Builder().capacity(), 512u);
    EXPECT_THROW(StringExtensions::Format("{3}", 1), fmt::format_error);
}

TEST(MultiKeyDictionaryTest, InnerMapsAreCreatedOnceAndContainsKeyCreatesNothing) {
    MultiKeyDictionary<int, std::string, float> d;
    // Must run before the first d[3], which creates the inner map and would hide one made by
    // ContainsKey.
    EXPECT_FALSE(d.ContainsKey(3, "speed"));
    EXPECT_EQ(d.Count(), 0u) << "ContainsKey creates no inner map";
    auto& first = d[3];
    auto& second = d[3];
    EXPECT_EQ(&first, &second);
    EXPECT_TRUE(first.empty());
    first["speed"] = 1.5f;
    EXPECT_TRUE(d.ContainsKey(3, "speed"));
    EXPECT_FALSE(d.ContainsKey(3, "size"));
    EXPECT_FLOAT_EQ(d[3]["speed"], 1.5f);
    EXPECT_EQ(d.Count(), 1u);
}

}  // namespace
}  // namespace tessary::test
