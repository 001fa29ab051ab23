/*
 * Fixes the order of lifecycle callbacks as objects are created, switched on and off, destroyed
 * and reloaded with their scene. Recorders write each callback to a journal, and hooks on them
 * change the scene in the middle of a frame, so the journals show what acts at once and what
 * waits. Waking, enabling and disabling happen at once, Start comes in a later frame stage, and
 * destruction or a reload asked during a frame waits for its end. One further test covers
 * searching by name, path and type.
 */
#include <gtest/gtest.h>

#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/weak_ref.h"
#include "tests/platform/engine/recorder.h"
#include "tests/support/test_scene.h"

namespace engine {
namespace {

using test::Journal;
using test::Recorder;

TEST(LifecycleTest, CallbacksComeInOrderAcrossCreationDisablingAndDestruction) {
    testing_support::TestScene scene;
    Journal journal;
    int frame = 0;
    auto* a = scene.CreateObject("a")->AddComponent<Recorder>(journal);
    // Stays null until a's Update in frame 1 creates the object.
    Recorder* b = nullptr;
    a->onUpdate = [&] {
        journal.push_back("frame " + std::to_string(frame));
        if (frame == 1) {
            // Made during Update: wakes at once, starts in the next frame.
            b = scene.CreateObject("b")->AddComponent<Recorder>(journal);
            // Setting the hook after AddComponent is early enough: b has woken by then, but its
            // first Update comes in the next frame.
            b->onUpdate = [&] {
                // Updates run in creation order, so a has already had its Update in frame 3 and
                // loses only its LateUpdate. OnDisable and OnDestroy follow after b's LateUpdate.
                if (frame == 3) Destroy(a->GetObject());  // a gets no LateUpdate any more
            };
        }
        if (frame == 2) {
            // Both callbacks run inside the call, so "a OnDisable" and "a OnEnable" stand between
            // "frame 2" and "b Update".
            a->SetEnabled(false);
            a->SetEnabled(true);  // enabled again: no second Awake or Start
        }
    };
    // The hooks capture this loop counter by reference, so "frame 1" in the journal is the second
    // pass. The last pass shows b running on alone.
    for (frame = 0; frame < 5; ++frame) scene.RunFrames(1);

    EXPECT_EQ(journal,
              (Journal{
                  "a Awake",      "a OnEnable",   "a Start",      "a Update",     "frame 0",
                  "a LateUpdate", "a Update",     "frame 1",      "b Awake",      "b OnEnable",
                  "a LateUpdate", "b Start",      "a Update",     "frame 2",      "a OnDisable",
                  "a OnEnable",   "b Update",     "a LateUpdate", "b LateUpdate", "a Update",
                  "frame 3",      "b Update",     "b LateUpdate", "a OnDisable",  "a OnDestroy",
                  "b Update",     "b LateUpdate",
              }));
}

TEST(LifecycleTest, ActivationWakesAndEnablesTheSubtreeAndDeactivationDisablesIt) {
    testing_support::TestScene scene;
    Journal journal;
    auto* parent = scene.CreateObject("parent");
    parent->SetActive(false);
    auto* child = parent->CreateChild("child");
    child->AddComponent<Recorder>(journal);
    // Added after the child's recorder, yet "parent Awake" comes first in the journal, since
    // activation goes from the parent down.
    auto* sleeper = parent->AddComponent<Recorder>(journal);
    scene.RunFrames(1);
    EXPECT_TRUE(journal.empty()) << "nothing wakes under an inactive object";
    EXPECT_FALSE(child->ActiveInHierarchy());
    // The child's own flag is still set; only the parent keeps it inactive. That is why activating
    // the parent is enough to start it.
    EXPECT_TRUE(child->ActiveSelf());

    sleeper->SetEnabled(false);  // still wakes, but is neither enabled nor started
    parent->SetActive(true);
    scene.RunFrames(1);
    parent->SetActive(false);
    parent->SetActive(false);  // no change, no callback
    scene.RunFrames(1);
    // Called between frames, and the frame that follows delivers the OnDestroy callbacks, parent
    // before child.
    Destroy(parent);
    scene.RunFrames(1);

    EXPECT_EQ(journal, (Journal{
                           "parent Awake",
                           "child Awake",
                           "child OnEnable",
                           "child Start",
                           "child Update",
                           "child LateUpdate",
                           "child OnDisable",
                           // inactive when destroyed: no second OnDisable
                           "parent OnDestroy",
                           "child OnDestroy",
                       }));
}

TEST(LifecycleTest, DestroyDuringCallbacksIsDeferredAndObjectsStayUsableUntilTheFrameEnds) {
    testing_support::TestScene scene;
    Journal journal;
    auto* a = scene.CreateObject("a")->AddComponent<Recorder>(journal);
    auto* b = scene.CreateObject("b")->AddComponent<Recorder>(journal);
    // Weak references let the test ask about objects after the frame, when the raw pointers may no
    // longer be used.
    WeakRef<Recorder> weakA(a);
    WeakRef<Object> weakB(b->GetObject());
    a->onUpdate = [&] {
        Destroy(a);  // the component alone; its object stays
        // The mark is set at once although the component still exists, so being marked and being
        // gone are two separate states.
        EXPECT_TRUE(a->IsDestroyed());
        EXPECT_EQ(weakA.Lock(), a) << "still there until the frame ends";
    };
    a->onDestroy = [&] {
        // Destroying from OnDestroy is handled in the same destruction stage.
        Destroy(b->GetObject());
        journal.push_back(weakB.IsAlive() ? "b alive in a's OnDestroy" : "b gone");
    };
    // An object made while the destruction stage is running must not be swept away with it.
    b->onDestroy = [&] { scene.CreateObject("made in OnDestroy"); };
    scene.RunFrames(1);

    EXPECT_EQ(weakA.Lock(), nullptr);
    EXPECT_EQ(weakB.Lock(), nullptr);
    EXPECT_NE(scene.Scene().Find("a"), nullptr);
    EXPECT_NE(scene.Scene().Find("made in OnDestroy"), nullptr);
    EXPECT_EQ(journal, (Journal{
                           "a Awake",
                           "a OnEnable",
                           "b Awake",
                           "b OnEnable",
                           "a Start",
                           "b Start",
                           "a Update",
                           "b Update",
                           "b LateUpdate",
                           "a OnDisable",
                           "a OnDestroy",
                           "b alive in a's OnDestroy",
                           "b OnDisable",
                           "b OnDestroy",
                       }));
}

TEST(LifecycleTest, FindsObjectsByNameAndPathAndComponentsByType) {
    testing_support::TestScene scene;
    Journal journal;
    auto* canvas = scene.CreateObject("Canvas");
    auto* panel = canvas->CreateChild("Panel");
    auto* title = panel->CreateChild("Title");
    title->AddComponent<Recorder>(journal);
    auto* hidden = scene.CreateObject("Hidden");
    hidden->AddComponent<Recorder>(journal);
    hidden->SetActive(false);

    // A bare name matches at any depth, here two levels below the root.
    EXPECT_EQ(scene.Scene().Find("Title"), title);
    EXPECT_EQ(scene.Scene().Find("Canvas/Panel/Title"), title);
    EXPECT_EQ(scene.Scene().Find("Panel/Title"), nullptr) << "a path starts at a root";
    EXPECT_EQ(scene.Scene().Find("Hidden"), nullptr) << "inactive objects are not found by name";
    // Here the path is relative to canvas, unlike the scene's Find.
    EXPECT_EQ(canvas->FindChild("Panel/Title"), title);
    EXPECT_EQ(canvas->GetComponentInChildren<Recorder>(), title->GetComponent<Recorder>());
    // The search begins with the object itself, so Title's own transform is returned, not Panel's.
    EXPECT_EQ(title->GetComponentInParent<Transform>(), title->GetTransform());
    // Inactive objects are left out unless true is passed, which is how the count goes from 1 to
    // 2.
    EXPECT_EQ(scene.Scene().FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(scene.Scene().FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(scene.Scene().RootObjects(), (std::vector<Object*>{canvas, hidden}));
}

// Statics are what carries a request across a reload (a pending link, say).
int pendingRequests = 0;

TEST(LifecycleTest, SceneReloadAskedDuringAFrameRebuildsTheSceneAtItsEndAndKeepsStatics) {
    testing_support::TestScene scene;
    Journal journal;
    int builds = 0;
    // The builder runs on each load of "Main", so builds tells the first scene (app1) from the
    // reloaded one (app2).
    SceneManager::RegisterScene("Main", [&](Scene& built) {
        auto* app =
            built.CreateObject("app" + std::to_string(++builds))->AddComponent<Recorder>(journal);
        app->onStart = [&] { journal.push_back("pending " + std::to_string(pendingRequests)); };
        app->onUpdate = [&] {
            // Without this guard app2 would ask for a reload as well, and the scene would be
            // rebuilt each frame.
            if (builds > 1) return;
            pendingRequests = 7;
            // An unregistered name only logs an error; the request for "Main" after it still goes
            // through.
            SceneManager::LoadScene("Missing");
            SceneManager::LoadScene("Main");
        };
    });
    pendingRequests = 0;
    SceneManager::LoadScene("Main");  // outside a frame: at once
    WeakRef<Object> first(scene.Scene().Find("app1"));
    // The first frame ends with app1 destroyed and app2 awake. The second starts app2, which reads
    // the 7 that app1 stored.
    scene.RunFrames(2);

    EXPECT_EQ(journal, (Journal{
                           "app1 Awake",
                           "app1 OnEnable",
                           "app1 Start",
                           "pending 0",
                           "app1 Update",  // asks for the reload
                           "app1 LateUpdate",
                           "app1 OnDisable",
                           "app1 OnDestroy",
                           "app2 Awake",
                           "app2 OnEnable",  // end of frame 0
                           "app2 Start",
                           "pending 7",
                           "app2 Update",
                           "app2 LateUpdate",
                       }));
    EXPECT_EQ(first.Lock(), nullptr);
    // Only app2 is left, so the reload replaced the old objects instead of adding to them.
    EXPECT_EQ(scene.Scene().ObjectCount(), 1u);
    EXPECT_EQ(scene.Scene().Name(), "Main");
    EXPECT_EQ(scene.Log().Lines(),
              (std::vector<std::string>{
                  "Scene 'Missing' couldn't be loaded because it has not been registered"}));
}

}  // namespace
}  // namespace engine
