/*
 * Pins down when component callbacks run: on creation, on activation changes, across frames and
 * during destruction. Recorder components write each callback as "object.Callback" into one shared
 * journal, and the tests step the world frame by frame and compare the lines in exact order. The
 * journal is cleared between steps so that an expectation covers just the last action. Hooks run
 * from a Recorder's Update let a test spawn, destroy or throw in the middle of a frame.
 */
#include <gtest/gtest.h>

#include "SceneFixtures.h"
#include "platform/log/LogSinks.h"

namespace tessary {
namespace {

using testing::Journal;
using testing::Passive;
using testing::Recorder;
using testing::TheJournal;
using Lines = std::vector<std::string>;

class Lifecycle : public ::testing::Test, public testing::WorldFixture {};

// Fixed steps run before Update but skip a component that has not started. In the first frame
// Start therefore comes with no FixedUpdate before it, and the second frame is the first to show
// one.
TEST_F(Lifecycle, OrderWithinTheFirstFramesAndFlags) {
    SceneObject* a = world.CreateObject("a");
    a->AddComponent<Recorder>()->journalFixed = true;
    EXPECT_EQ(TheJournal().lines, (Lines{"a.Awake", "a.OnEnable"}));  // at once, before any frame
    TheJournal().Clear();
    Frame(0.02);  // one fixed step is due, but FixedUpdate waits for Start
    Frame(0.02);
    EXPECT_EQ(TheJournal().lines,
              (Lines{"a.Start", "a.Update", "a.LateUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    // The type flags tell which callbacks a class has, so Passive, which has neither Update nor
    // Start, must not carry them.
    EXPECT_TRUE(Recorder::StaticType().Has(kHasUpdate));
    EXPECT_TRUE(Recorder::StaticType().Has(kHasFixedUpdate));
    EXPECT_FALSE(Passive::StaticType().Has(kHasUpdate));
    EXPECT_FALSE(Passive::StaticType().Has(kHasStart));
}

// Neither component wakes at first: one sits under an inactive parent, the other is disabled on
// that parent. Activation wakes both, but the disabled one gets no OnEnable and no Start until it
// is enabled.
TEST_F(Lifecycle, ComponentUnderInactiveParentAwakesOnActivation) {
    SceneObject* parent = world.CreateObject("parent");
    parent->SetActive(false);
    SceneObject* child = world.CreateObject("child", parent->transform());
    auto* recorder = child->AddComponent<Recorder>();
    auto* disabled = parent->AddComponent<Recorder>();
    disabled->SetEnabled(false);
    Frame();
    EXPECT_TRUE(TheJournal().lines.empty());
    EXPECT_FALSE(recorder->awoken());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    parent->SetActive(true);  // parent first; the disabled component is awoken but not enabled
    EXPECT_EQ(TheJournal().lines, (Lines{"parent.Awake", "child.Awake", "child.OnEnable"}));
    TheJournal().Clear();
    Frame();
    EXPECT_EQ(TheJournal().Filter("Start"), Lines{"child.Start"});
    // OnEnable comes at once, inside SetEnabled, while Start waits for the next frame.
    disabled->SetEnabled(true);
    EXPECT_EQ(TheJournal().lines.back(), "parent.OnEnable");
    TheJournal().Clear();
    Frame();
    EXPECT_EQ(TheJournal().Filter("parent."), (Lines{"parent.Start", "parent.Update", "parent.LateUpdate"}));
}

// OnEnable and OnDisable follow the effective state, the object's own flag combined with its
// ancestors', and fire just when that changes. Deactivating leaf under an inactive root is silent,
// yet it is remembered: reactivating root leaves leaf off until its own flag is set again.
TEST_F(Lifecycle, ActivationChangesPairEnableAndDisable) {
    SceneObject* root = world.CreateObject("root");
    SceneObject* leaf = world.CreateObject("leaf", root->transform());
    root->AddComponent<Recorder>();
    leaf->AddComponent<Recorder>();
    Frame();
    TheJournal().Clear();
    root->SetActive(false);
    leaf->SetActive(false);  // already inactive in the hierarchy: nothing more happens
    root->SetActive(true);   // leaf stays inactive by itself
    leaf->SetActive(true);
    EXPECT_EQ(TheJournal().lines,
              (Lines{"root.OnDisable", "leaf.OnDisable", "root.OnEnable", "leaf.OnEnable"}));
    TheJournal().Clear();
    Frame();  // no second Awake or Start
    EXPECT_EQ(TheJournal().lines,
              (Lines{"root.Update", "leaf.Update", "root.LateUpdate", "leaf.LateUpdate"}));
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
    SceneObject* spawner = world.CreateObject("spawner");
    auto* recorder = spawner->AddComponent<Recorder>();
    Frame();
    // The hook clears itself after one run so that a single object is spawned. Awake and OnEnable
    // run inside AddComponent, but the new component joins neither Update nor LateUpdate of the
    // current frame.
    recorder->onUpdate = [](Recorder& self) {
        SceneObject* spawned = self.world()->CreateObject("spawned");
        spawned->AddComponent<Recorder>();
        self.onUpdate = nullptr;
    };
    TheJournal().Clear();
    Frame();
    EXPECT_EQ(TheJournal().Filter("spawned"), (Lines{"spawned.Awake", "spawned.OnEnable"}));
    TheJournal().Clear();
    Frame();
    EXPECT_EQ(TheJournal().Filter("spawned"),
              (Lines{"spawned.Start", "spawned.Update", "spawned.LateUpdate"}));
}

TEST_F(Lifecycle, DeferredDestroyKeepsObjectsValidUntilTheEndOfTheFrame) {
    SceneObject* victim = world.CreateObject("victim");
    Handle<Recorder> victimRecorder = victim->AddComponent<Recorder>();
    Handle<SceneObject> victimHandle = victim;
    SceneObject* killer = world.CreateObject("killer");
    auto* recorder = killer->AddComponent<Recorder>();
    Frame();
    bool seenAlive = false;
    // Destroy only marks the object here, so its handle still resolves and reports the pending
    // state until the end of the frame.
    recorder->onUpdate = [&](Recorder&) {
        Destroy(victimHandle.Get());
        seenAlive = !victimHandle.IsNull() && victimHandle->IsPendingDestroy();
    };
    TheJournal().Clear();
    Frame();
    EXPECT_TRUE(seenAlive);
    // Everything of the victim's frame ran (its Update too), then OnDisable/OnDestroy at the end.
    EXPECT_EQ(TheJournal().Filter("victim"),
              (Lines{"victim.Update", "victim.LateUpdate", "victim.OnDisable", "victim.OnDestroy"}));
    EXPECT_TRUE(victimHandle.IsNull());
    EXPECT_TRUE(IsNull(victimRecorder));
    try {
        // Using a handle to a destroyed object throws instead of touching freed memory, and the
        // message names the type that was destroyed.
        victimRecorder->enabled();
        FAIL() << "no error";
    } catch (const DestroyedObjectError& e) {
        EXPECT_STREQ(e.what(), "attempt to use a destroyed Recorder");
    }
    EXPECT_THROW(victimHandle->name(), DestroyedObjectError);
    try {
        victimHandle->name();
    } catch (const DestroyedObjectError& e) {
        EXPECT_STREQ(e.what(), "attempt to use a destroyed SceneObject");
    }
    Handle<Component> asBase = Handle<Component>(victimRecorder);
    try {
        asBase->name();
    } catch (const DestroyedObjectError& e) {
        EXPECT_STREQ(e.what(), "attempt to use a destroyed Recorder");  // the real type, not "Component"
    }
    // A handle that was never assigned raises a different error from one whose object has been
    // destroyed.
    Handle<SceneObject> never;
    EXPECT_THROW(never->name(), NullObjectError);
}

// Frame() advances the time by 0.1. Passive goes at the end of the second frame (0.2), while the
// object outlives the third (0.3 is before 0.35) and goes in the fourth (0.4).
TEST_F(Lifecycle, DestroyWithDelayAndOfComponents) {
    SceneObject* a = world.CreateObject("a");
    auto* recorder = a->AddComponent<Recorder>();
    Handle<Passive> passive = a->AddComponent<Passive>();
    Frame();
    Destroy(a, 0.25);  // time 0.1: due at 0.35 -> frame 4 (time 0.4)
    Destroy(passive.Get());
    Destroy(a->transform());  // not allowed
    Frame();
    EXPECT_TRUE(passive.IsNull());
    // Transform and Recorder remain, which also shows that the request to destroy the transform
    // was ignored.
    EXPECT_EQ(a->componentCount(), 2u);
    Frame();
    EXPECT_FALSE(Handle<Recorder>(recorder).IsNull());
    Frame();
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(Lifecycle, OnDestroyOnlyForAwokenComponentsAndDestroyImmediateInsideUpdate) {
    SceneObject* sleeping = world.CreateObject("sleeping");
    sleeping->SetActive(false);
    sleeping->AddComponent<Recorder>();
    // The Recorder never woke because its object was inactive, so it gets no OnDestroy either and
    // the journal stays empty.
    DestroyImmediate(sleeping);
    EXPECT_TRUE(TheJournal().lines.empty());

    // Three behaviours; the first destroys itself and the third immediately in its Update.
    std::vector<Handle<SceneObject>> objects;
    for (const char* name : {"first", "second", "third"}) {
        SceneObject* o = world.CreateObject(name);
        o->AddComponent<Recorder>();
        objects.push_back(o);
    }
    // Removing objects while the update pass is walking them must not skip second or call third.
    // Third is destroyed before first, so its OnDisable and OnDestroy lines come first, and
    // neither object reaches LateUpdate.
    objects[0]->GetComponent<Recorder>()->onUpdate = [&](Recorder& self) {
        DestroyImmediate(objects[2].Get());
        DestroyImmediate(self.sceneObject());
        EXPECT_TRUE(self.IsDestroyed());  // memory still valid until the engine call returns
    };
    TheJournal().Clear();
    Frame();
    EXPECT_EQ(TheJournal().lines, (Lines{"first.Start", "second.Start", "third.Start", "first.Update",
                                         "third.OnDisable", "third.OnDestroy", "first.OnDisable",
                                         "first.OnDestroy", "second.Update", "second.LateUpdate"}));
    EXPECT_EQ(world.objectCount(), 1u);
}

// An exception leaving one component's Update is caught and logged for that component alone. The
// good object is created after the bad one, so its count of 1 shows that the same frame went on
// past the throw.
TEST_F(Lifecycle, ExceptionsInCallbacksAreLoggedAndTheFrameGoesOn) {
    ScopedLogCapture capture;
    SceneObject* bad = world.CreateObject("bad");
    bad->AddComponent<Recorder>()->onUpdate = [](Recorder&) { throw std::runtime_error("boom in update"); };
    SceneObject* good = world.CreateObject("good");
    auto* goodRecorder = good->AddComponent<Recorder>();
    Frame();
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "boom in update"));
    EXPECT_EQ(goodRecorder->updates, 1);
    // A destroyed handle used inside a callback is reported the same way.
    Handle<SceneObject> gone = world.CreateObject("gone");
    DestroyImmediate(gone.Get());
    goodRecorder->onUpdate = [gone](Recorder&) { gone->SetActive(true); };
    Frame();
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "attempt to use a destroyed SceneObject"));
}

}  // namespace
}  // namespace tessary
