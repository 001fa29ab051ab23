/*
 * Checks that Instantiate copies an object tree with its components and settings, and that the
 * copy then lives by itself. PageTurner holds one reference into the copied tree and one out of
 * it, which shows which references are redirected, and Owner stands for components that cannot be
 * copied. The behaviours write to a shared list of calls, which the tests clear after preparing
 * the template, so that only the copy's callbacks are compared.
 */
#include "platform/engine/instantiate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/render/mesh_renderer.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/weak_ref.h"
#include "tests/support/test_scene.h"

namespace engine {
namespace {

// Shared by every PageTurner, template and copy alike, and by both tests, so each test has to
// clear it first.
std::vector<std::string> calls;

// What a page's behaviour holds: its own sheet, and something outside the page.
class PageTurner : public Behaviour {
  public:
    // Points inside the page when the test sets it, so the copy must get its own renderer here.
    WeakRef<MeshRenderer> sheet;
    // Points outside the page, so the copy must keep the same target.
    WeakRef<Object> table;
    float speed = 1.0f;

  protected:
    void Awake() override {
        // The whole copy exists by now: the sheet is found through the reference.
        auto* own = sheet.Lock();
        calls.push_back("Awake " + (own ? own->GetObject()->Name() : std::string("none")));
    }
    void OnEnable() override { calls.push_back("OnEnable"); }
    void Start() override { calls.push_back("Start"); }
};

// A behaviour that owns something no copy may share.
class Owner : public Behaviour {
    // The unique_ptr deletes the implicit copy constructor, so Instantiate leaves this component
    // out and logs it.
    std::unique_ptr<int> _resource = std::make_unique<int>(1);
};

TEST(InstantiateTest, CopiesTheTreeWithItsComponentsAndPointsInnerReferencesAtTheCopy) {
    testing_support::TestScene scene;
    calls.clear();
    auto* table = scene.CreateObject("Table");
    auto* page = scene.CreateObject("Page");
    page->SetLayer(4);
    page->GetTransform()->SetLocalPosition({1, 2, 3});
    auto* sheet = page->CreateChild("Sheet");
    sheet->GetTransform()->SetLocalScale({2, 1, 1});
    auto* renderer = sheet->AddComponent<MeshRenderer>();
    renderer->SetMesh(Mesh::Quad());
    auto* hidden = page->CreateChild("Hidden");
    hidden->SetActive(false);
    auto* label = RectTransform::Ensure(page->CreateChild("Label"));
    label->SetAnchorMin({0.25f, 0.5f});
    auto* turner = page->AddComponent<PageTurner>();
    turner->sheet = renderer;
    turner->table = table;
    turner->speed = 3.0f;
    page->AddComponent<Owner>();
    // Lets the template get through its own Start, so a "Start" seen later can only be the copy's.
    scene.RunFrames(1);
    calls.clear();

    auto* book = scene.CreateObject("Book");
    Object* copy = Instantiate(*page, book);

    ASSERT_NE(copy, page);
    EXPECT_EQ(copy->Name(), "Page");
    EXPECT_EQ(copy->GetTransform()->Parent(), book->GetTransform());
    EXPECT_EQ(copy->Layer(), 4);
    EXPECT_EQ(copy->GetTransform()->LocalPosition(), glm::vec3(1, 2, 3));
    auto* copiedSheet = copy->FindChild("Sheet");
    ASSERT_NE(copiedSheet, nullptr);
    EXPECT_EQ(copiedSheet->GetTransform()->LocalScale(), glm::vec3(2, 1, 1));
    EXPECT_FALSE(copy->FindChild("Hidden")->ActiveSelf());
    // The cast shows that the kind of transform is copied too, not just its values.
    auto* copiedLabel = dynamic_cast<RectTransform*>(copy->FindChild("Label")->GetTransform());
    ASSERT_NE(copiedLabel, nullptr);
    EXPECT_EQ(copiedLabel->AnchorMin(), glm::vec2(0.25f, 0.5f));

    auto* copiedRenderer = copiedSheet->GetComponent<MeshRenderer>();
    ASSERT_NE(copiedRenderer, nullptr);
    EXPECT_EQ(copiedRenderer->GetMesh(), renderer->GetMesh()) << "the mesh handle is shared";
    auto* copiedTurner = copy->GetComponent<PageTurner>();
    ASSERT_NE(copiedTurner, nullptr);
    EXPECT_EQ(copiedTurner->sheet.Lock(), copiedRenderer);
    EXPECT_EQ(copiedTurner->table.Lock(), table) << "outside the template: kept";
    EXPECT_EQ(copiedTurner->speed, 3.0f);
    EXPECT_EQ(turner->sheet.Lock(), renderer) << "the template is untouched";

    EXPECT_EQ(copy->GetComponent<Owner>(), nullptr);
    EXPECT_TRUE(scene.Log().Contains(
        "Instantiate: engine::(anonymous namespace)::Owner of \"Page\" cannot be copied and is "
        "left out"));

    // Awake and OnEnable run inside Instantiate, while Start waits for the next frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"Awake Sheet", "OnEnable"}));
    scene.RunFrames(1);
    EXPECT_EQ(calls.back(), "Start");

    // Destroying the template leaves the copy whole.
    Destroy(page);
    scene.RunFrames(1);
    // A reference still aimed at the template's sheet would have expired with the page.
    EXPECT_EQ(copiedTurner->sheet.Lock(), copiedRenderer);
}

TEST(InstantiateTest, CopyOfAnInactiveTemplateStaysAsleep) {
    testing_support::TestScene scene;
    calls.clear();
    auto* grid = scene.CreateObject("Grid");
    grid->AddComponent<PageTurner>();
    grid->SetActive(false);
    // The template was active when the component was added, so it has already written its own
    // callbacks.
    calls.clear();

    Object* copy = Instantiate(*grid);
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_EQ(copy->GetTransform()->Parent(), nullptr);
    EXPECT_TRUE(calls.empty());
    copy->SetActive(true);
    // The first activation brings the Awake that was put off. No sheet was ever set, hence "none".
    EXPECT_EQ(calls, (std::vector<std::string>{"Awake none", "OnEnable"}));
}

}  // namespace
}  // namespace engine
