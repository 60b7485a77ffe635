// LauguageManager: the text table built from a script table, and its lookups.
#include "BootFixture.h"

namespace tessary::test {
namespace {

// Checks how a script table becomes an id-to-text lookup, and what lookups give when an id has no
// entry. The constructor boots a scene for each test, so each starts with a manager that has
// parsed nothing. That matters because only the first ParseLuaTable call on a component counts,
// even one that raised an error.
class LauguageManagerTest : public BootTest {
protected:
    LauguageManagerTest() {
        CreateBootScene([](Main& m) { m.useSDK = false; });
        manager = world.Find("Main")->GetComponent<LauguageManager>();
    }
    // A failing script is a non-fatal failure here, so the test goes on with a default LuaValue;
    // otherwise the first returned value is handed back.
    LuaValue Run(const std::string& code) {
        LuaResult r = Main::env->DoString(code);
        EXPECT_TRUE(r.ok) << r.error;
        return r.values.empty() ? LuaValue() : r.values[0];
    }
    LauguageManager* manager = nullptr;
};

// The keys 10 to 12 lie past a gap after index 2, so a walk that stopped at the first nil would
// miss id 42.
constexpr const char* kTable =
    "texts = { {id = 1, CN = '一', EN = 'one'}, {id = 1203, CN = '确定', EN = 'OK'},\n"
    "          [10] = {id = 42, EN = 'answer'}, named = {id = 5, EN = 'skipped'}, [11] = 'not a table',\n"
    "          [12] = {id = 6} }\n";

TEST_F(LauguageManagerTest, BuildsTheTableInTheChosenColumnOnce) {
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(LauguageManager::Instance(), manager);
    manager->languagetype = LauguageType::EN;
    Run(std::string(kTable) + "native.LauguageManager.Instance():ParseLuaTable(texts)");
    EXPECT_EQ(manager->GetLauguage(1), "one");
    EXPECT_EQ(manager->GetLauguage(1203), "OK");
    EXPECT_EQ(manager->GetLauguage(42), "answer");
    EXPECT_EQ(manager->GetLauguage(5), "'5'") << "entries under text keys are skipped";
    EXPECT_EQ(manager->GetLauguage(6), "") << "an entry without the column's text";

    // One known id with new text and one new id: neither may get in, so 1 stays 'one' and 2 counts
    // as unknown.
    Run("native.LauguageManager.Instance():ParseLuaTable({ {id = 1, EN = 'changed'}, {id = 2, EN = 'two'} "
        "})");
    EXPECT_EQ(manager->GetLauguage(1), "one") << "the table is built once per component";
    EXPECT_EQ(manager->GetLauguage(2), "'2'");
}

TEST_F(LauguageManagerTest, UnknownIdsGiveTheIdBetweenQuotes) {
    EXPECT_EQ(manager->GetLauguage(7), "'7'") << "before any table";
    EXPECT_EQ(Run("return native.LauguageManager.Instance():GetLauguage(1203)").AsString(), "'1203'");
    manager->languagetype = LauguageType::CN;
    Run(std::string(kTable) + "native.LauguageManager.Instance():ParseLuaTable(texts)");
    EXPECT_EQ(manager->GetLauguage(1203), "确定");
    EXPECT_EQ(manager->GetLauguage(-3), "'-3'");
}

TEST_F(LauguageManagerTest, ARepeatedIdIsAnErrorRaisedToTheCaller) {
    // pcall catches the error inside the script, so Run's own check on the result still passes and
    // the message comes back as text.
    LuaValue message =
        Run("local ok, e = pcall(function()\n"
            "  native.LauguageManager.Instance():ParseLuaTable({ {id = 3, CN = 'a'}, {id = 3, CN = 'b'} })\n"
            "end)\n"
            "return (not ok) and tostring(e) or 'no error'");
    EXPECT_NE(message.AsString().find("the id 3 is repeated"), std::string::npos) << message.AsString();
    LuaValue bad =
        Run("local ok, e = pcall(function() native.LauguageManager.Instance():ParseLuaTable({ {id = 'x'} }) "
            "end)\n"
            "return tostring(ok)");
    EXPECT_EQ(bad.AsString(), "true") << "the second table is ignored: the first call built it";
}

TEST_F(LauguageManagerTest, TheColumnNamesAndLanguageTypeAreVisibleToScripts) {
    // Lua counts from 1 and the enum from 0: EN is 2, and its column name is c[3].
    LuaValue names =
        Run("local c = native.LauguageManager.languagecfg\n"
            "return c[1] .. ',' .. c[2] .. ',' .. c[3] .. ':' .. native.LauguageType.EN");
    EXPECT_EQ(names.AsString(), "CN,CNT,EN:2");
}

}  // namespace
}  // namespace tessary::test
