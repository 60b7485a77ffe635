// [assets] templates: loaded asynchronously, instantiated asynchronously or synchronously, handed to
// the native callback and the held script function; a failed load still calls back, with no object.
#include <gtest/gtest.h>

#include "AssetsFixture.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/SceneObject.h"
#include "platform/script/LuaEnv.h"

namespace tessary {
namespace {

using testing::TempDir;

// Every test here runs twice, the parameter choosing between the asynchronous and the synchronous
// instantiate call; the template load is asynchronous in both. SetUp packs a small content set,
// starts a client on it and defines a script function that counts its calls and keeps what it was
// given. Requests go through the client's manager, frames are run until a callback has fired, and
// the tests then compare the native side, the script globals and the manager's handle list.
class InstantiateTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The client below is given the same built-in directory as the packer, so packing has to
        // come first.
        testing::Pack(testing::MakeContent(src_.Path()), repo_.Path(), "1", builtin_.Path());
        client_ = std::make_unique<testing::ClientScope>(data_.Path(), builtin_.Path());
        client_->Start(1);
        // The name is read while the call is running, and "obj and obj.name" keeps a missing
        // object from raising a script error.
        env_.DoString(
            "calls = 0; function f(obj) calls = calls + 1; got = obj; gotName = obj and obj.name end");
        // The global exists only after the chunk above has run.
        func_ = *env_.GetGlobal<tessary::LuaFunction>("f");
    }
    // The client goes before the script members. Left to member destruction, which runs in reverse
    // order, it would outlive both the environment and the function.
    void TearDown() override { client_.reset(); }

    // The async or the sync variant, by the test parameter.
    void LoadAndInstantiate(const std::string& folder, const std::string& name, SceneObjectAction action) {
        if (GetParam()) {
            client_->manager().LoadAndInstantiateSceneObjectAsync(folder, name, std::move(action), func_);
        } else {
            client_->manager().LoadAndInstantiateSceneObject(folder, name, std::move(action), func_);
        }
    }

    TempDir src_, repo_, builtin_, data_;
    std::unique_ptr<testing::ClientScope> client_;
    // Declared before func_, so the function is destroyed while its environment still exists.
    tessary::LuaEnv env_;
    tessary::LuaFunction func_;
};

TEST_P(InstantiateTest, CopyGoesToTheActionThenTheScriptFunction) {
    std::vector<std::string> order;
    Handle<SceneObject> copy;
    bool called = false;
    LoadAndInstantiate("Build/BuildDepend/UI", "LoginPanel.prefab", [&](Handle<SceneObject> object) {
        copy = object;
        called = true;
        // The action sees a count of 0 if it runs first; had the script function run before it,
        // the count would already be 1.
        order.push_back(env_.GetGlobal<int>("calls") == 0 ? "action first" : "func first");
    });
    EXPECT_FALSE(called);  // the load is asynchronous in both variants
    // Waiting on the script counter covers both callbacks, because the script function is the
    // later of the two.
    ASSERT_TRUE(client_->RunUntil([&] { return env_.GetGlobal<int>("calls") == 1; }, 50));
    ASSERT_TRUE(called);
    EXPECT_EQ(order, std::vector<std::string>{"action first"});
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ(copy->name(), "LoginPanel(Clone)");
    EXPECT_EQ(copy->transform()->childCount(), 3);
    EXPECT_EQ(copy->world(), &client_->world());
    EXPECT_EQ(env_.GetGlobal<std::string>("gotName"), "LoginPanel(Clone)");
    // The manager releases the function after the call, and this shows on the fixture's own
    // object, so func_ serves one request per test.
    EXPECT_TRUE(func_.released());

    const auto& handles = client_->manager().GetHandlesList();
    ASSERT_EQ(handles.size(), 1u);
    // The key is "Assets/" plus folder and name with the extension dropped: "LoginPanel.prefab" is
    // recorded as ".../LoginPanel".
    EXPECT_EQ(handles[0].key, "Assets/Build/BuildDepend/UI/LoginPanel");
}

TEST_P(InstantiateTest, EveryCallMakesItsOwnCopyAndRecordsItsOwnHandle) {
    std::vector<Handle<SceneObject>> copies;
    for (int i = 0; i < 2; ++i) {
        // Calls the asynchronous variant directly with an empty script function, so both parameter
        // values take the same path here.
        client_->manager().LoadAndInstantiateSceneObjectAsync(
            "Build/BuildDepend/UI", "ItemCell", [&](Handle<SceneObject> object) { copies.push_back(object); },
            {});
    }
    ASSERT_TRUE(client_->RunUntil([&] { return copies.size() == 2; }, 50));
    EXPECT_NE(copies[0], copies[1]);
    EXPECT_EQ(client_->manager().GetHandlesList().size(), 2u);
    // Two requests left two records for one address, and one unload removes just one of them: 2
    // becomes 1.
    client_->manager().TryUnloadAsset("Build/BuildDepend/UI/ItemCell.prefab");
    EXPECT_EQ(client_->manager().GetHandlesList().size(), 1u);
    EXPECT_FALSE(copies[0].IsNull());  // releasing the template does not touch its copies
}

TEST_P(InstantiateTest, FailedLoadCallsBothCallbacksWithNoObject) {
    tessary::ScopedLogCapture capture;
    bool called = false;
    Handle<SceneObject> copy;
    // A handle is null before any callback runs, so the flag is what proves that the action was
    // really called with no object.
    LoadAndInstantiate("Build/BuildDepend/UI", "Missing.prefab", [&](Handle<SceneObject> object) {
        copy = object;
        called = true;
    });
    const size_t objects = client_->world().objectCount();  // the task host included
    ASSERT_TRUE(client_->RunUntil([&] { return called; }, 50));
    EXPECT_TRUE(copy.IsNull());
    // No frame runs between the wait for the action and this check, so the script function must
    // follow within the same frame.
    EXPECT_EQ(env_.GetGlobal<int>("calls"), 1);
    EXPECT_TRUE(env_.GetGlobalValue("got").IsNil());
    EXPECT_TRUE(func_.released());
    EXPECT_EQ(client_->world().objectCount(), objects);
    EXPECT_EQ(client_->manager().GetHandlesList().size(), 1u);  // recorded like every load
    EXPECT_TRUE(capture->Contains("Missing.prefab"));
}

TEST_P(InstantiateTest, NonTemplateAddressInstantiatesNothing) {
    tessary::ScopedLogCapture capture;
    bool called = false;
    Handle<SceneObject> copy;
    LoadAndInstantiate("Build/BuildDepend/UI", "Readme.txt", [&](Handle<SceneObject> object) {
        copy = object;
        called = true;
    });
    ASSERT_TRUE(client_->RunUntil([&] { return called; }, 50));
    EXPECT_TRUE(copy.IsNull());
    EXPECT_EQ(env_.GetGlobal<int>("calls"), 1);
    EXPECT_TRUE(capture->Contains("not 'template'"));
}

// Bool() supplies false and true; the lambda turns them into readable suffixes, which must be
// unique within the suite.
INSTANTIATE_TEST_SUITE_P(Variants, InstantiateTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "AsyncInstantiate" : "SyncInstantiate";
                         });

}  // namespace
}  // namespace tessary
