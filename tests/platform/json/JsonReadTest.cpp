// Outside JSON: every bad text is an error with its position, never an exception or a deep recursion.
#include <gtest/gtest.h>

#include "platform/json/JsonRead.h"

namespace tessary {
namespace {

TEST(JsonReadTest, BadTextsAreErrorsWithTheirPosition) {
    struct Case {
        std::string text;
        const char* error;  // a fragment of the error; null: parses
    };
    const std::string deep = std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
    const std::string deepest = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    const Case cases[] = {
        {R"({"a": [1, 2, {"b": "x"}]})", nullptr},
        {deepest, nullptr},
        {deep, "f.json: line 1, column 513: JSON nested deeper than 512 levels"},
        // Brackets inside strings are text.
        {"[\"" + std::string(1000, '[') + "\"]", nullptr},
        {"{\n  \"a\": 1,\n  \"b\" 2\n}", "f.json: line 3, column 7: invalid JSON"},
        {"1e999", "f.json: invalid JSON: number overflow"},
        {"{\"a\": -1e400}", "invalid JSON"},
        {"\"\xff\xfe\"", "invalid JSON"},
        {"", "invalid JSON"},
        {"[1, 2", "invalid JSON"},
    };
    for (const Case& c : cases) {
        nlohmann::json out = "kept";
        std::string error;
        const bool ok = ReadJson(c.text, "f.json", out, error);
        if (!c.error) {
            EXPECT_TRUE(ok) << c.text.substr(0, 40) << ": " << error;
            continue;
        }
        EXPECT_FALSE(ok) << c.text.substr(0, 40);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(out, "kept") << "a failed parse leaves the value alone";
    }
}

}  // namespace
}  // namespace tessary
