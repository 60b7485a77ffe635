// [render] shader-variant collections from their content records.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/log/LogSinks.h"
#include "platform/render/ShaderVariantRecord.h"

namespace tessary {
namespace {

// Five variants go in and three come out: "Normal" and "ShadowCaster" of UI/Default, and the
// Sprites/Default one that names no pass type. The "Deferred" entry is dropped alone, so its
// shader still counts among the two.
TEST(ShaderVariantRecordTest, KnownShadersAreAddedUnknownOnesSkipped) {
    const auto record = nlohmann::json::parse(R"({"shaders": [
        {"shader": "UI/Default", "variants": [{"passType": "Normal", "keywords": []},
                                              {"passType": "ShadowCaster", "keywords": ["A", "B"]},
                                              {"passType": "Deferred"}]},
        {"shader": "Sprites/Default", "variants": [{"keywords": ["PIXELSNAP_ON"]}]},
        {"shader": "Nowhere/Shader", "variants": [{}]}]})");
    ShaderVariantCollection collection;
    std::string error;
    // The capture has to be in place before the read, since the warnings checked below are logged
    // during it.
    ScopedLogCapture log;
    ASSERT_TRUE(ReadShaderVariantRecord(record, collection, error)) << error;
    EXPECT_EQ(collection.variantCount(), 3);
    EXPECT_EQ(collection.shaderCount(), 2);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"Nowhere/Shader\" is unknown"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"Deferred\" is unknown"));
    collection.WarmUp();
    EXPECT_TRUE(collection.isWarmedUp());
}

TEST(ShaderVariantRecordTest, WrongShapesAddNothing) {
    // The texts break one level each: the root, the shader list, a missing shader name, a keyword
    // that is a number, a pass type that is a number.
    for (const char* text : {R"([])", R"({"shaders": {}})", R"({"shaders": [{"variants": []}]})",
                             R"({"shaders": [{"shader": "UI/Default", "variants": [{"keywords": [1]}]}]})",
                             R"({"shaders": [{"shader": "UI/Default", "variants": [{"passType": 4}]}]})"}) {
        // A fresh collection for each text ties the zero count to that text alone.
        ShaderVariantCollection collection;
        std::string error;
        EXPECT_FALSE(ReadShaderVariantRecord(nlohmann::json::parse(text), collection, error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(collection.variantCount(), 0) << text;
    }
}

}  // namespace
}  // namespace tessary
