#include <gmock/gmock.h>

#include "platform/engine/render/screen_capture.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/rect_mask_2d.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/ui/text.h"
#include "tests/platform/engine/render/render_fixture.h"

namespace engine::testing {
namespace {

// A 120 x 160 screen with a root canvas at scale 1, drawn over a camera's
// dark blue unless the test removes it.
class InterfaceTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        Screen::SetPanel(120, 160, 160);
        canvas = scene.CreateObject("Canvas")->AddComponent<Canvas>();
        MakeCamera("Camera")->SetBackgroundColor({0, 0, 0.4f, 1});
    }

    // An element over x..x+w, y..y+h of its parent, from the parent's bottom-left.
    Object* Element(std::string name, float x, float y, float w, float h,
                    Object* parent = nullptr) {
        Object* object = (parent ? parent : canvas->GetObject())->CreateChild(std::move(name));
        auto* rect = RectTransform::Ensure(object);
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetPivot({0, 0});
        rect->SetAnchoredPosition({x, y});
        rect->SetSizeDelta({w, h});
        return object;
    }

    Image* Fill(Object* object, Color color) {
        auto* image = object->AddComponent<Image>();
        image->SetColor(color);
        return image;
    }

    Texture2D Frame() {
        scene.RunFrames(1);  // canvases fitted, layouts built
        return ScreenCapture::CaptureScreenshotAsTexture();
    }

    // Pixels in the rectangle darker than mid grey: where text was drawn on white.
    static int InkIn(const Texture2D& frame, int x0, int y0, int x1, int y1) {
        int ink = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) ink += PixelAt(frame, x, y)[0] < 128;
        }
        return ink;
    }

    Canvas* canvas = nullptr;
};

TEST_F(InterfaceTest, PanelWithTextInTwoScriptsAndAHalfFilledRing) {
    Fill(Element("Panel", 0, 0, 120, 160), Color::White());
    auto* title = Element("Title", 4, 120, 112, 36)->AddComponent<Text>();
    title->SetText("Book Книга");
    title->SetFontSize(16);
    title->SetColor(Color::Black());
    title->SetAlignment(TextAnchor::MiddleCenter);
    auto* ring = Fill(Element("Ring", 40, 40, 40, 40), kRed);
    ring->SetFillAmount(0.5f);

    auto frame = Frame();
    EXPECT_PIXEL(frame, 70, 60, 255, 0, 0, 255);  // clockwise from the top: the right half
    EXPECT_PIXEL(frame, 50, 60, 255, 255, 255, 255);
    EXPECT_GT(InkIn(frame, 4, 120, 60, 156), 40);    // the Latin word
    EXPECT_GT(InkIn(frame, 60, 120, 116, 156), 40);  // the Cyrillic one
    EXPECT_EQ(InkIn(frame, 0, 0, 120, 110), 0);      // the text stays in its rectangle
    ExpectMatchesReference(frame, "panel_text_fill");
}

TEST_F(InterfaceTest, ScrollViewShowsItsContentOnlyInsideTheViewport) {
    Fill(Element("Panel", 0, 0, 120, 160), Color::White());
    auto* viewport = Element("Viewport", 20, 40, 80, 80);
    viewport->AddComponent<RectMask2D>();
    auto* content = Element("Content", 0, -60, 80, 200, viewport);
    const Color stripes[] = {kRed, {0, 0.6f, 0, 1}, kBlue, {1, 0.8f, 0, 1}, kRed};
    for (int i = 0; i < 5; ++i) {
        Fill(Element("Row" + std::to_string(i), 0, float(i) * 40, 80, 40, content), stripes[i]);
    }
    auto* scroll = viewport->AddComponent<ScrollRect>();
    scroll->SetContent(static_cast<RectTransform*>(content->GetTransform()));

    auto frame = Frame();
    EXPECT_PIXEL(frame, 60, 30, 255, 255, 255, 255);   // below the viewport: row 0 cut off
    EXPECT_PIXEL(frame, 60, 45, 0, 153, 0, 255);       // row 1 from its middle
    EXPECT_PIXEL(frame, 60, 110, 255, 204, 0, 255);    // row 3
    EXPECT_PIXEL(frame, 60, 125, 255, 255, 255, 255);  // above: row 4 cut off
    EXPECT_PIXEL(frame, 10, 80, 255, 255, 255, 255);   // beside it
    ExpectMatchesReference(frame, "scroll_view_clipped");
}

TEST_F(InterfaceTest, CanvasesDrawBySortOrderOverTheCameraWithGroupAlphaAndHierarchyOrder) {
    // Made first, sorted above the other canvas.
    auto* top = scene.CreateObject("Top")->AddComponent<Canvas>();
    top->SetSortingOrder(2);
    Element("Dim", 0, 0, 60, 160, top->GetObject())->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Fill(Element("Veil", 0, 0, 60, 160, top->GetObject()->FindChild("Dim")), Color::White());

    Fill(Element("Under", 20, 20, 80, 40), kRed);
    Fill(Element("Over", 40, 20, 80, 40), kBlue);  // a later sibling: drawn over
    auto* hidden = Element("Hidden", 0, 100, 120, 60);
    hidden->AddComponent<Canvas>()->SetEnabled(false);
    Fill(hidden, kRed);

    auto frame = Frame();
    EXPECT_PIXEL(frame, 90, 140, 0, 0, 102, 255);     // the camera; the hidden canvas draws nothing
    EXPECT_PIXEL(frame, 70, 40, 0, 0, 255, 255);      // the later sibling on top
    EXPECT_PIXEL(frame, 30, 40, 255, 128, 128, 255);  // red under half a white veil
    EXPECT_PIXEL(frame, 30, 140, 128, 128, 179, 255);  // the camera under the veil
    ExpectMatchesReference(frame, "canvas_order_alpha");
}

TEST_F(InterfaceTest, RawImageShowsItsUvRectangleOfTheTexture) {
    // 2 x 1 texels: red, blue; the right half fills the element.
    auto* raw = Element("Photo", 0, 0, 120, 160)->AddComponent<RawImage>();
    auto texture = Texture2D::FromPixels(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    texture.SetFilter(FilterMode::Point);
    raw->SetTexture(texture);
    raw->SetUVRect({0.5f, 0, 0.5f, 1});
    auto frame = Frame();
    EXPECT_PIXEL(frame, 5, 5, 0, 0, 255, 255);
    EXPECT_PIXEL(frame, 115, 155, 0, 0, 255, 255);
}

TEST_F(InterfaceTest, CharactersTheFontLacksDrawItsReplacementGlyph) {
    Fill(Element("Panel", 0, 0, 120, 160), Color::White());
    auto* label = Element("Label", 0, 60, 120, 40)->AddComponent<Text>();
    label->SetText("\xE6\xBC\xA2\xFF");  // a CJK character and a byte that is no UTF-8
    label->SetFontSize(24);
    label->SetColor(Color::Black());
    auto frame = Frame();
    EXPECT_GT(InkIn(frame, 0, 60, 120, 100), 20);
}

}  // namespace
}  // namespace engine::testing
