// [assets] The pools: scene objects parked by name (first in, first out, expiry on the game clock with
// the asset released, always-cache pools, copies destroyed elsewhere never handed out), plain objects
// by type with their recycle calls, and scene objects per template with the two parking strategies.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AssetsFixture.h"
#include "assets/AssetsReflection.h"
#include "assets/ObjectPool.h"
#include "assets/ResourceManagerHelper.h"
#include "assets/SceneObjectPool.h"
#include "assets/SimpleSceneObjectPool.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/time/Clock.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIRegistration.h"

namespace tessary {
namespace {

// Both scene pools are tested in a small world on a manual clock, so time moves only when a test
// runs frames. The by-name pool is one shared instance that outlives each test, which is why it is
// emptied on the way in and on the way out and its cache time is set again. Tests push, pop and
// clear copies, then run a frame where a destruction has to complete before a handle is checked.
// The two fixture aliases differ only in the suite name they give.
struct SceneFixture : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope{world};
    SimpleSceneObjectPool& pool = *SimpleSceneObjectPool::Instance();

    SceneFixture() {
        RegisterUIClasses();
        RegisterAssetsTypes();
        pool.ClearAll();
        SimpleSceneObjectPool::CacheTime = 60;
    }
    // The destructor body runs before the members are destroyed, so parked copies are cleared
    // while their world still exists.
    ~SceneFixture() override { pool.ClearAll(); }
    void Frames(double dt, int count) {
        for (int i = 0; i < count; ++i) world.RunFrame(dt);
    }
};

using SimplePool = SceneFixture;

TEST_F(SimplePool, PopsTheOldestCopyAndRestoresOnlyWhatPushDeactivated) {
    SceneObject* a = world.CreateObject("a");
    SceneObject* b = world.CreateObject("b");
    a->transform()->SetLocalPosition(Vector3(1, 2, 3));
    // The third argument tells whether the copy stays active while parked: false deactivates a
    // here, true leaves b alone below. The fourth marks an always-cache pool.
    pool.Push("Build/Npc/x.prefab", a, false, false);
    pool.Push("Build/Npc/x.prefab", b, true, false);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    // The parking root sits at 10000 on each axis, far from the scene: local (1, 2, 3) becomes
    // world (10001, 10002, 10003).
    EXPECT_EQ(a->transform()->position(), Vector3(10001, 10002, 10003));  // local values kept under the root
    EXPECT_EQ(SimpleSceneObjectPool::mSceneObjectPoolRoot->name(), "SimpleSceneObjectPoolRoot");

    EXPECT_EQ(pool.Pop("Build/Npc/x.prefab"), a);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(pool.Pop("Build/Npc/x.prefab"), b);
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(pool.Pop("Build/Npc/x.prefab"), nullptr);
    EXPECT_TRUE(pool.HasPool("Build/Npc/x.prefab"));  // empty until the next check
    EXPECT_EQ(pool.Pop("missing"), nullptr);

    ScopedLogCapture log;
    // A null copy is refused with an error line, and no empty pool is left behind under the name.
    pool.Push("n", nullptr, false, false);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "不能缓存为null的实例对象!"));
    EXPECT_FALSE(pool.HasPool("n"));
}

TEST_F(SimplePool, CopiesDestroyedElsewhereAreNeverHandedOut) {
    SceneObject* a = world.CreateObject("a");
    SceneObject* b = world.CreateObject("b");
    SceneObject* c = world.CreateObject("c");
    pool.Push("p", a, false, false);
    pool.Push("p", b, false, false);
    pool.Push("p", c, false, false);
    DestroyImmediate(a);
    // Both ways of destroying count as gone, so the first pop passes over a and b and returns c,
    // the third one pushed.
    Destroy(b);  // pending until the end of the frame: already gone for the pool
    EXPECT_EQ(pool.Pop("p"), c);
    // The dead entries were dropped on the way to c, not kept for later.
    EXPECT_EQ(pool.Pop("p"), nullptr);
}

TEST_F(SimplePool, AlwaysCachePoolsNeverExpireAndTheFirstPushDecides) {
    SceneObject* kept = world.CreateObject("kept");
    pool.Push("always", kept, false, true);
    // The false given here is ignored, because the pool took its always-cache setting from the
    // push that created it.
    pool.Push("always", world.CreateObject("second"), false, false);
    // 130 s is more than twice the cache time of 60 s, so an ordinary pool would have expired.
    Frames(1.0, 130);
    EXPECT_TRUE(pool.HasPool("always"));
    EXPECT_EQ(pool.CountOf("always"), 2u);
    EXPECT_EQ(pool.Pop("always"), kept);
    EXPECT_NE(pool.Pop("always"), nullptr);
    // Three seconds is enough for an ordinary emptied pool to be dropped; the expiry test below
    // sees that happen within two.
    Frames(1.0, 3);
    EXPECT_TRUE(pool.HasPool("always"));  // skipped even when empty
}

TEST_F(SimplePool, ClearDestroysTheCopiesOfOnePoolAndClearAllOfEvery) {
    SceneObject* a = world.CreateObject("a");
    SceneObject* b = world.CreateObject("b");
    pool.Push("a", a, false, false);
    pool.Push("b", b, false, false);
    // Handles are taken before clearing, because they can still be asked about an object once it
    // is destroyed, while a raw pointer would dangle.
    const Handle<SceneObject> ha = a->GetHandle(), hb = b->GetHandle();
    pool.Clear("a");
    // One frame lets a destruction that waits for the end of the frame finish.
    Frames(0.1, 1);
    EXPECT_TRUE(ha.IsNull());
    EXPECT_FALSE(hb.IsNull());
    EXPECT_FALSE(pool.HasPool("a"));
    pool.ClearAll();
    Frames(0.1, 1);
    EXPECT_TRUE(hb.IsNull());
    EXPECT_FALSE(pool.HasPool("b"));
}

// With real content: the expiry releases the pool's name as an asset address, a pool emptied by pops
// goes without releasing anything.
class SimplePoolExpiry : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUIClasses();
        RegisterAssetsTypes();
        const std::string root = src_.Path();
        testing::WriteFile(root + "/Assets/Build/Npc/Guard.prefab", R"({"name": "Guard"})");
        testing::WriteFile(root + "/Assets/Build/Npc/Cat.prefab", R"({"name": "Cat"})");
        testing::WriteFile(root + "/pack.json",
                           std::string(R"({"packageName": ")") + testing::kPackage +
                               R"(", "scramblingKey": ")" + testing::kKey +
                               R"(", "bundles": [], "defaultBundle": {"name": "all", "tags": ["Base"]}})");
        // Packing reads the files written above, so it comes after them and before the client
        // starts.
        testing::Pack(root + "/pack.json", repo_.Path(), "1", builtin_.Path());
        client_ = std::make_unique<testing::ClientScope>(data_.Path(), builtin_.Path());
        client_->Start(1);
        SimpleSceneObjectPool::Instance()->ClearAll();
        SimpleSceneObjectPool::CacheTime = 60;
    }
    void TearDown() override {
        // The parked copies live in the client's world, so the shared pool is emptied before the
        // client goes.
        SimpleSceneObjectPool::Instance()->ClearAll();
        client_.reset();
    }
    // A released asset shows up as this count falling by one.
    std::size_t Handles() { return AssetsManager::Instance()->GetHandlesList().size(); }
    // Frames of 0.25 s until the game time reaches t.
    void RunTo(double t) {
        while (Time::time() + 1e-9 < t) client_->world().RunFrame(0.25);
    }

    testing::TempDir src_, repo_, builtin_, data_;
    std::unique_ptr<testing::ClientScope> client_;
};

TEST_F(SimplePoolExpiry, ACopyPushedAt10GoesAt70WithItsAssetWhileAPoolEmptiedByPopsReleasesNothing) {
    SimpleSceneObjectPool& pool = *SimpleSceneObjectPool::Instance();
    const std::string guardName = "Build/Npc/Guard.prefab", catName = "Build/Npc/Cat.prefab";
    SceneObject* guardTemplate = ResourceManagerHelper::InstantiateAssetByName(guardName);
    SceneObject* catTemplate = ResourceManagerHelper::InstantiateAssetByName(catName);
    ASSERT_NE(guardTemplate, nullptr);
    ASSERT_NE(catTemplate, nullptr);
    // Taken after both templates are loaded, so each later difference comes from the pool alone.
    const std::size_t loaded = Handles();

    RunTo(10);
    // A separate copy is parked, not the template, so its handle follows just the object owned by
    // the pool.
    SceneObject* guard = client_->world().Instantiate(*guardTemplate);
    pool.Push(guardName, guard, false, false);
    pool.Push(catName, client_->world().Instantiate(*catTemplate), false, false);
    const Handle<SceneObject> guardHandle = guard->GetHandle();
    // Popping the one cat leaves its pool empty but still listed, with no copy left to expire.
    ASSERT_NE(pool.Pop(catName), nullptr);

    // Two seconds leave time for the pool's periodic check to run.
    RunTo(12);
    EXPECT_FALSE(pool.HasPool(catName));  // dropped at the next check, asset kept
    EXPECT_EQ(Handles(), loaded);

    // The guard has been parked for 69.5 - 10 = 59.5 s, just under the 60 s limit.
    RunTo(69.5);
    EXPECT_FALSE(guardHandle.IsNull());
    EXPECT_TRUE(pool.HasPool(guardName));
    // The limit is reached at 10 + 60 = 70; the extra 1.5 s leaves room for the check that acts on
    // it.
    RunTo(71.5);
    EXPECT_TRUE(guardHandle.IsNull());
    EXPECT_FALSE(pool.HasPool(guardName));
    // One handle fewer: the guard's. The cat's asset stays loaded although its pool is gone.
    EXPECT_EQ(Handles(), loaded - 1);
}

// ---- ObjectPool

struct Counted : IRecycle {
    // The counters are shared by all instances and survive between tests, so a test has to zero
    // them first.
    static inline int created = 0, disposed = 0;
    void onCreate() override { ++created; }
    void onDispose() override { ++disposed; }
};
struct Other : IRecycle {
    void onCreate() override {}
    // Adds to the same counter as Counted, so one number covers the dispose calls of both types.
    void onDispose() override { ++Counted::disposed; }
};

TEST(ObjectPoolTest, RecyclesByTypeWithItsCallsAndDropsEmptiedStacks) {
    ObjectPool pool;
    Counted::created = Counted::disposed = 0;
    auto fresh = pool.pop<Counted>();  // nothing parked: a new one
    EXPECT_EQ(Counted::created, 1);
    // The address is kept because the push takes ownership and leaves fresh empty.
    Counted* address = fresh.get();
    pool.push(std::move(fresh));
    // The dispose call comes at parking time, not when the object is finally freed.
    EXPECT_EQ(Counted::disposed, 1);
    EXPECT_EQ(pool.count<Counted>(), 1u);
    auto again = pool.pop<Counted>();
    EXPECT_EQ(again.get(), address);
    // onCreate runs on every pop, for a reused object as well as a new one, so it has to reset
    // state left from earlier use.
    EXPECT_EQ(Counted::created, 2);
    EXPECT_FALSE(pool.clear<Counted>());  // the pop removed the emptied stack
    EXPECT_EQ(Counted::disposed, 1);

    pool.initialize<Counted>(3);
    pool.initialize<Other>(2);
    // Filling a pool parks each new object through its dispose call: 1 + 3 + 2 = 6.
    EXPECT_EQ(Counted::disposed, 6);
    EXPECT_TRUE(pool.clear(typeid(Other).hash_code()));
    // Clearing disposes the two parked objects again, 6 + 2 = 8, so onDispose can run more than
    // once on one object and must tolerate that.
    EXPECT_EQ(Counted::disposed, 8);
    EXPECT_EQ(pool.count<Counted>(), 3u);  // another type's stack is untouched
    pool.clearAll();
    // The three remaining Counted objects bring the total to 8 + 3 = 11.
    EXPECT_EQ(Counted::disposed, 11);
    EXPECT_TRUE(pool.ObjectPoolMap.empty());
    EXPECT_FALSE(pool.clear(typeid(Counted).hash_code()));
}

// ---- SceneObjectPool

using ScenePool = SceneFixture;

TEST_F(ScenePool, ActiveStrategyDeactivatesWhileParkedAndMakesCopiesWhenEmpty) {
    SceneObject* prefab = world.CreateObject("Cell");
    SceneObjectPool cells("Cells", EPoolStrategy::Active);
    // Nothing is parked for this template yet, so the pool instantiates a copy and activates it.
    SceneObject* copy = cells.pop(prefab);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Cell(Clone)");
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_FALSE(prefab->activeSelf());  // the template is left deactivated

    // Copies are filed under the template's instance id: push takes the id, pop takes the template
    // and reads the id from it.
    const int id = prefab->GetInstanceID();
    cells.push(id, copy);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->transform()->parent()->sceneObject()->name(), "Cells");
    EXPECT_EQ(copy->transform()->parent()->parent()->sceneObject()->name(), "SceneObjectPoolRoot");
    EXPECT_EQ(cells.pop(prefab), copy);
    EXPECT_TRUE(copy->activeSelf());

    // The single parked copy was popped just above, so filling with 2 gives a count of exactly 2.
    cells.init(prefab, 2);
    ASSERT_EQ(cells.CountOf(id), 2u);
    // The map holds handles, not pointers, which is how a copy destroyed by other code can be
    // recognised when it comes up.
    SceneObject* doomed = cells.mSceneObjectPoolMap[id].front().Get();
    SceneObject* survivor = cells.mSceneObjectPoolMap[id].back().Get();
    DestroyImmediate(doomed);  // by other code
    // The dead front entry is skipped; the pop after this finds nothing parked and makes a new
    // copy.
    EXPECT_EQ(cells.pop(prefab), survivor);
    SceneObject* made = cells.pop(prefab);
    EXPECT_NE(made, nullptr);
    EXPECT_NE(made, survivor);
}

TEST_F(ScenePool, CanvasGroupStrategyParksActiveCopiesUnderAnInertGroup) {
    SceneObject* prefab = world.CreateObject("Item");
    SceneObjectPool items("", EPoolStrategy::CanvasGroup);
    // An empty pool name is replaced by the default parent name.
    EXPECT_EQ(items.mParentName, "DefaultPoolParent");
    auto* group = items.mCurrentSceneObjectPoolParent->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    // Parked copies are hidden and cut off from input by the group on their parent, so they need
    // not be deactivated.
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_FALSE(group->interactable());
    EXPECT_FALSE(group->blocksRaycasts());

    SceneObject* copy = world.CreateObject("copy");
    // Deactivated first, so that the activation done by the push is visible.
    copy->SetActive(false);
    // The id alone links an object to a template: this one was never instantiated from prefab, yet
    // popping prefab returns it.
    items.push(prefab->GetInstanceID(), copy);
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_EQ(items.pop(prefab), copy);

    SceneObjectPool plain("Plain", static_cast<EPoolStrategy>(7));  // parks without any change
    // The CanvasGroup strategy would activate an inactive object on push; here it must stay as it
    // is.
    copy->SetActive(false);
    plain.push(1, copy);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(plain.mCurrentSceneObjectPoolParent->GetComponent<CanvasGroup>(), nullptr);
}

TEST_F(ScenePool, ErrorsAreLoggedAndClearDestroysTheCopies) {
    ScopedLogCapture log;
    // This local hides the fixture's pool member, so the calls below go to the per-template pool.
    SceneObjectPool pool("P", EPoolStrategy::Active);
    EXPECT_EQ(pool.pop(nullptr), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "模板对象不能为空，无法弹出正确对象!"));
    pool.push(5, nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "不能缓存为null的实例对象!"));
    // Clearing an id that has no copies is reported with the id in the message and changes nothing
    // else.
    pool.clear(42);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "找不到InstanceID : 42的缓存对象！"));

    SceneObject* a = world.CreateObject("a");
    SceneObject* b = world.CreateObject("b");
    pool.push(1, a);
    pool.push(2, b);
    const Handle<SceneObject> ha = a->GetHandle(), hb = b->GetHandle();
    pool.clear(1);
    Frames(0.1, 1);
    EXPECT_TRUE(ha.IsNull());
    EXPECT_FALSE(hb.IsNull());
    pool.clearAll();
    Frames(0.1, 1);
    EXPECT_TRUE(hb.IsNull());
    // Asking for the count of a cleared id gives zero.
    EXPECT_EQ(pool.CountOf(2), 0u);
}

TEST_F(ScenePool, ScriptsReachBothScenePools) {
    LuaEnv env;
    // The active flag is read before go is used as a template, because popping a copy from cells
    // leaves its template deactivated. Push and pop between them must hand back the very same
    // object, active again.
    const LuaResult result = env.DoString(R"(
        local go = native.SceneObject.Create('Bullet')
        local pool = native.SimpleSceneObjectPool.Instance()
        pool:Push('Build/Effect/Bullet.prefab', go, false, false)
        local parked = pool:HasPool('Build/Effect/Bullet.prefab')
        local back = pool:Pop('Build/Effect/Bullet.prefab')
        local active = back.activeSelf
        local cells = native.SceneObjectPool('Cells', native.EPoolStrategy.Active)
        local copy = cells:pop(go)
        return parked, back == go, active, copy.name, native.SimpleSceneObjectPool.CacheTime
    )");
    ASSERT_TRUE(result.ok) << result.error;
    // The values follow the order of the script's return statement.
    EXPECT_TRUE(result.values[0].AsBool());
    EXPECT_TRUE(result.values[1].AsBool());
    EXPECT_TRUE(result.values[2].AsBool());
    EXPECT_EQ(result.values[3].AsString(), "Bullet(Clone)");
    // The 60 set by the fixture constructor, read through the script binding.
    EXPECT_EQ(result.values[4].AsNumber(), 60);
}

}  // namespace
}  // namespace tessary
