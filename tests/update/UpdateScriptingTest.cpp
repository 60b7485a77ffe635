// [update] the update flow's classes as the scripts see them: grouped event classes under `native`,
// the log adapter's filtering.
#include <gtest/gtest.h>

#include <sstream>

#include "UpdateFixture.h"
#include "boot/ApplicationConst.h"
#include "platform/app/Application.h"
#include "platform/fsm/EventGroup.h"
#include "platform/log/LogSinks.h"
#include "platform/script/LuaApi.h"
#include "platform/script/LuaEnv.h"
#include "update/AssetLog.h"
#include "update/PatchEventDefine.h"
#include "update/UserEventDefine.h"

namespace tessary::test {
namespace {

// Sends update events from a Lua chunk and checks what C++ listeners received, then drives the log
// adapter under several flag settings and counts the lines per level. The listeners have to be
// attached before the chunk runs, because its events are judged only by what they collected. The
// adapter test works on process-wide state, which it puts back at the end.
TEST(UpdateScriptingTest, EventClassesAreGroupedUnderTheirDefinitionTable) {
    RegisterTypesOnce();
    LuaEnv env;
    std::vector<std::string> tips;
    int retries = 0;
    EventGroup group;
    group.AddListener<PatchEventDefine::PatchStatesChange>(
        [&](const PatchEventDefine::PatchStatesChange& e) { tips.push_back(e.Tips); });
    group.AddListener<UserEventDefine::UserTryInitialize>([&](const auto&) { ++retries; });

    // A failing assert inside the chunk makes ok false, so one check covers all six lines. An
    // unknown event name reads as nil instead of raising an error.
    ASSERT_TRUE(
        env.DoString("native.PatchEventDefine.PatchStatesChange.SendEventMessage('from a script')\n"
                     "native.UserEventDefine.UserTryInitialize.SendEventMessage()\n"
                     "assert(native.PatchEventDefine.NoSuchEvent == nil)\n"
                     "assert(native.PatchEventDefine == native.PatchEventDefine)\n"
                     "assert(native.GameQueryServices.CompareFileCRC == true)\n"
                     "assert(native.StreamingAssetsHelper.FileExists('NoPackage', 'a.bundle', '0') == false)",
                     "chunk")
            .ok);
    EXPECT_EQ(tips, std::vector<std::string>{"from a script"});
    EXPECT_EQ(retries, 1);
    // Arguments the event does not accept fail the chunk and come back as ok == false.
    EXPECT_FALSE(
        env.DoString("native.PatchEventDefine.FoundUpdateFiles.SendEventMessage('x', 1)", "chunk").ok);

    std::ostringstream api;
    EmitLuaApi(api);
    EXPECT_NE(api.str().find("native.PatchEventDefine = {}"), std::string::npos);
    EXPECT_NE(api.str().find("---@class native.PatchEventDefine.FoundUpdateFiles"), std::string::npos);
}

TEST(UpdateScriptingTest, AssetLogPassesErrorsInDebugAndMessagesOnlyInTheEditor) {
    Application app;
    Application::SetCurrent(&app);
    AssetLog log;
    // Each call opens its own capture, so counts do not add up across calls. The result is ordered
    // info, warning, error.
    const auto capture = [&](bool debug, bool editor) {
        ApplicationConst::IsDebug = debug;
        app.SetIsEditor(editor);
        ScopedLogCapture lines;
        log.Log("message");
        log.Warning("warning");
        log.Error("error");
        log.Exception("exception");
        return std::vector<size_t>{lines->Count(LogLevel::Info), lines->Count(LogLevel::Warning),
                                   lines->Count(LogLevel::Error)};
    };
    EXPECT_EQ(capture(false, true), (std::vector<size_t>{0, 0, 0}));
    // Error and Exception both count as errors, hence 2.
    EXPECT_EQ(capture(true, false), (std::vector<size_t>{0, 0, 2}));
    EXPECT_EQ(capture(true, true), (std::vector<size_t>{2, 0, 2}));  // warnings as ordinary messages
    ApplicationConst::ResetStatics();
    // `app` is a local, so the current pointer must not outlive it.
    Application::SetCurrent(nullptr);
}

}  // namespace
}  // namespace tessary::test
