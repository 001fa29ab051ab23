/*
 * Builds a complete photo book out of generated meshes and textures, with no model file.
 * MakeDefaultBook creates the root and the model, then the fixed parts (shadow, back board, spine,
 * page block), then the cover and twelve pages. MakeCover and MakePage each fill one Leaf record,
 * and these records go to BookPageTurner, which moves the parts later. Lengths are in metres and
 * follow from DefaultBookSize, with the spine at x = 0 and the table at y = 0. The order of
 * children matters, since PageItem finds its picture and button by child index.
 */
#include "quillora/ar/default_book.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/engine/animation/animator.h"
#include "platform/engine/render/mesh.h"
#include "platform/engine/render/mesh_renderer.h"
#include "platform/engine/render/text_mesh.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/rect_transform.h"
#include "quillora/ar/book_animation_controller.h"
#include "quillora/ar/book_controller.h"
#include "quillora/ar/book_page_turner.h"
#include "quillora/ar/cover_item.h"
#include "quillora/ar/page_item.h"
#include "quillora/ar/page_picture.h"

namespace quillora {
namespace {

using Size = DefaultBookSize;
constexpr int kPages = 12;
// 0.004 + 12 * 0.0009 + 0.003 = 0.0178. Leaf n rests n gaps below the hinge, so leaf 1 lies at
// 0.0169 and leaf 12 at 0.007, 3 mm above the back board's top.
constexpr float kTop = Size::board + kPages * Size::leafGap + 0.003f;  // the cover's hinge

// Shifts the vertices and not the object, so the object's origin stays on the spine and turning
// the object swings the shape about x = 0. A copied mesh shares its data with the source, so pass
// a newly made one, as the callers here do.
engine::Mesh Moved(engine::Mesh mesh, glm::vec3 by) {
    std::vector<glm::vec3> vertices = mesh.Vertices();
    for (auto& v : vertices) v += by;
    mesh.SetVertices(std::move(vertices));
    return mesh;
}

// Each call makes a new material, so recolouring one part leaves the others as they are.
engine::Material Paint(engine::Color color, bool lit = true) {
    engine::Material material;
    material.SetColor(color);
    material.SetLit(lit);
    return material;
}

engine::MeshRenderer* AddShape(engine::Object* object, engine::Mesh mesh,
                               engine::Material material) {
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(std::move(mesh));
    renderer->SetMaterial(std::move(material));
    return renderer;
}

// Dark in the middle, fading out over the margin: the book's contact shadow.
engine::Texture2D ShadowTexture() {
    constexpr int w = 64, h = 48;
    std::vector<std::uint8_t> rgba(w * h * 4, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Distance from the pixel's centre to the nearer edge, in units of the 10-pixel
            // margin. At mid-height, x = 4 gives 0.45 and an alpha of 110 * 0.45 * 0.45 = 22; from
            // x = 10 inwards the clamp holds it at the full 110. Squaring makes the outer rim fade
            // more softly. The colour bytes stay 0, so alpha alone carries the shape.
            const float dx = std::min(x + 0.5f, w - x - 0.5f) / 10.0f;
            const float dy = std::min(y + 0.5f, h - y - 0.5f) / 10.0f;
            const float a = std::clamp(std::min(dx, dy), 0.0f, 1.0f);
            rgba[(y * w + x) * 4 + 3] = static_cast<std::uint8_t>(110 * a * a);
        }
    }
    return engine::Texture2D::FromPixels(w, h, std::move(rgba));
}

// A white disc with a dark triangle: the play button over a video page.
engine::Texture2D PlayTexture() {
    constexpr int n = 64;
    std::vector<std::uint8_t> rgba(n * n * 4, 0);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // u and v run from -0.5 to 0.5 across the texture, so a squared radius above 0.25 lies
            // outside the disc and stays transparent.
            const float u = (x + 0.5f) / n - 0.5f, v = (y + 0.5f) / n - 0.5f;
            std::uint8_t* p = &rgba[(y * n + x) * 4];
            if (u * u + v * v > 0.25f) continue;
            // The triangle points to +u: its tip is at u = 0.2 and its upright side at u = -0.14,
            // where it reaches 0.34 * 0.58 = 0.197 above and below the middle.
            const bool triangle = u > -0.14f && u < 0.2f && std::abs(v) < (0.2f - u) * 0.58f;
            const std::uint8_t shade = triangle ? 40 : 245;
            p[0] = p[1] = p[2] = shade;
            p[3] = 225;
        }
    }
    return engine::Texture2D::FromPixels(n, n, std::move(rgba));
}

// Paper shows on both sides of a leaf; a picture only on its front.
engine::Material Bent(engine::Color color, bool doubleSided) {
    engine::Material material = Paint(color);
    material.SetVertexProgram(LeafBendProgram());
    material.SetFloat("_Width", Size::width);
    material.SetDoubleSided(doubleSided);
    return material;
}

// Everything here is a child of the hinge object at kTop, so turning that one object carries
// picture, title, board and endpaper over together. `board` is handed back because the turner
// needs the same renderer as the source of the body's colour.
void MakeCover(engine::Object* model, BookPageTurner::Leaf& leaf, engine::MeshRenderer*& board) {
    engine::Object* cover = model->CreateChild("Cover");
    cover->GetTransform()->SetLocalPosition({0.0f, kTop, 0.0f});
    const float x = Size::width / 2;
    engine::Object* picture = cover->CreateChild("Picture");
    engine::Material pictureMaterial = Paint({0.9f, 0.9f, 0.88f, 1.0f});
    AddShape(picture,
             Moved(engine::Mesh::Plane(0.2f, 0.11f, 1, 1), {x, Size::board + 0.0004f, -0.03f}),
             pictureMaterial);
    engine::Object* title = cover->CreateChild("Title");
    // The board's top is at 0.004 above the hinge, the picture at 0.0044 and the title at 0.0046;
    // the small steps keep the surfaces from flickering through each other. The quarter turn lays
    // the text flat with its upper edge away from the reader.
    title->GetTransform()->SetLocalPosition({x, Size::board + 0.0006f, 0.066f});
    title->GetTransform()->SetLocalRotation(
        glm::angleAxis(-glm::half_pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f)));
    auto* text = title->AddComponent<engine::TextMesh>();
    text->SetSize(0.022f);
    text->SetMaxWidth(0.26f);
    text->SetText("Your Title");
    engine::Object* body = cover->CreateChild("Board");
    // The box is centred at x = 0.153 and 0.306 wide, so it starts exactly at the spine and stands
    // 6 mm beyond the leaves' outer edge. In depth it overhangs them by 4 mm at either end.
    board =
        AddShape(body,
                 Moved(engine::Mesh::Box({Size::width + 0.006f, Size::board, Size::depth + 0.008f}),
                       {x + 0.003f, Size::board / 2, 0.0f}),
                 Paint(engine::Color::White()));
    // The inside of the board, seen once the cover is open.
    engine::Object* endpaper = cover->CreateChild("Endpaper");
    endpaper->GetTransform()->SetLocalRotation(
        glm::angleAxis(glm::pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f)));
    AddShape(endpaper,
             Moved(engine::Mesh::Plane(Size::width - 0.004f, Size::depth - 0.004f, 1, 1),
                   {x, 0.0003f, 0.0f}),
             Paint({0.96f, 0.94f, 0.89f, 1.0f}));
    cover->AddComponent<CoverItem>()->SetCoverBackgroundRenderer(board);
    leaf.hinge = cover;
}

// A world-space canvas lying face up in the middle of the page, so a tap on
// it is a tap on the button, as on a phone.
engine::Object* MakePlayButton(engine::Object* page, const engine::Texture2D& play) {
    constexpr float kUnits = 100.0f;  // across, in canvas units
    constexpr float kSize = 0.05f;    // across, in metres
    engine::Object* button = page->CreateChild("Play");
    auto* canvas = button->AddComponent<engine::Canvas>();
    canvas->SetRenderMode(engine::RenderMode::WorldSpace);
    auto* rect = canvas->GetRectTransform();
    rect->SetSizeDelta({kUnits, kUnits});
    // 0.05 / 100 = 0.0005 metres per canvas unit, so the 100-unit canvas comes out 5 cm across.
    rect->SetLocalScale(glm::vec3(kSize / kUnits));
    rect->SetLocalPosition({Size::width / 2, 0.0008f, 0.0f});
    rect->SetLocalRotation(glm::angleAxis(-glm::half_pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f)));
    button->AddComponent<engine::Image>()->SetSprite(play);
    button->AddComponent<engine::Button>();
    // Hidden until PageItem learns that its page holds a video.
    button->SetActive(false);
    return button;
}

// Builds leaf `number` at its height in the stack and records in `leaf` what must move with it.
// Picture must be the page's first child and Play its second, because PageItem::Awake looks them
// up by index; the verso therefore hangs under the picture and not under the page.
void MakePage(engine::Object* model, int number, BookPageTurner::Leaf& leaf,
              const engine::Texture2D& play) {
    engine::Object* page = model->CreateChild(fmt::format("Page{}", number));
    page->GetTransform()->SetLocalPosition({0.0f, kTop - number * Size::leafGap, 0.0f});
    // A vertex program can move nothing but vertices, so the sheet is cut into 32 strips, each
    // about 9 mm wide, to bend as a curve. The cover's flat parts need no such cuts.
    auto* paper = AddShape(
        page,
        Moved(engine::Mesh::Plane(Size::width, Size::depth, 32, 2), {Size::width / 2, 0.0f, 0.0f}),
        Bent({0.98f, 0.97f, 0.94f, 1.0f}, true));
    engine::Object* picture = page->CreateChild("Picture");
    picture->AddComponent<engine::RawImage>();
    // The mesh starts empty. SetArea sets the remembered aspect to -1, which no picture has, so
    // PagePicture builds front and back in its first LateUpdate.
    auto* surface = AddShape(picture, engine::Mesh(), Bent(engine::Color::White(), false));
    picture->GetTransform()->SetLocalPosition({0.0f, 0.0003f, 0.0f});
    // The verso: turned, the leaf carries its picture over to the left-hand
    // page, so a spread shows the page just turned beside the next one.
    engine::Object* verso = picture->CreateChild("Verso");
    auto* back = AddShape(verso, engine::Mesh(), Bent(engine::Color::White(), false));
    auto* fitted = picture->AddComponent<PagePicture>();
    // Leaves an 18 mm margin all round: the area is 0.264 by 0.184, starting 0.018 from the spine.
    // A 4:3 photo fills the height and comes out 0.245 wide.
    fitted->SetArea({0.018f, 0.0f}, {Size::width - 0.036f, Size::depth - 0.036f}, Size::width);
    fitted->SetBack(back);
    engine::Object* button = MakePlayButton(page, play);
    page->AddComponent<PageItem>();
    leaf.bent = {paper, surface, back};
    leaf.riders = {
        {button, button->GetTransform()->LocalPosition(), button->GetTransform()->LocalRotation()}};
    // Turned, a leaf lies above the cover and the leaves turned before it.
    leaf.lift = 2.0f * number * Size::leafGap;
}

}  // namespace

engine::Object* MakeDefaultBook(engine::Object* parent) {
    engine::Object* root = parent->GetScene()->CreateObject("DefaultBook", parent);
    root->SetActive(false);
    // Drawn with the reader at +z; the book's placement turns its -z to the camera.
    engine::Object* model = root->CreateChild("Model");
    model->GetTransform()->SetLocalRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));
    auto* animator = model->AddComponent<engine::Animator>();
    // The same kPages sizes the states here and the leaves below; the two must agree.
    BookPageTurner::AddStates(*animator, kPages, Size::turnSeconds);

    engine::Object* shadow = model->CreateChild("Shadow");
    engine::Material shadowMaterial = Paint(engine::Color::Black(), false);
    shadowMaterial.SetBlend(engine::BlendMode::AlphaBlended);
    shadowMaterial.SetMainTexture(ShadowTexture());
    shadow->GetTransform()->SetLocalPosition({0.0f, 0.0004f, 0.012f});
    // One unit wide, so its scale in x equals its width in metres: 0.36 for the closed extent
    // given below and 0.66 for the open one.
    AddShape(shadow, engine::Mesh::Plane(1.0f, Size::depth + 0.05f, 1, 1), shadowMaterial);

    engine::Object* back = model->CreateChild("BackBoard");
    auto* backBoard =
        AddShape(back,
                 Moved(engine::Mesh::Box({Size::width + 0.006f, Size::board, Size::depth + 0.008f}),
                       {Size::width / 2 + 0.003f, Size::board / 2, 0.0f}),
                 Paint(engine::Color::White()));
    engine::Object* spine = model->CreateChild("Spine");
    // Fills x from -0.006 to 0 and reaches from the table to the closed cover's upper face,
    // 0.0218.
    auto* spineBody =
        AddShape(spine,
                 Moved(engine::Mesh::Box({0.006f, kTop + Size::board, Size::depth + 0.008f}),
                       {-0.003f, (kTop + Size::board) / 2, 0.0f}),
                 Paint(engine::Color::White()));
    // Under the last leaf: the leaves lie on it, so a page deep in the book
    // (a video on page 3) shows once the ones above it are turned.
    engine::Object* block = model->CreateChild("PageBlock");
    // 0.0067, which is 0.3 mm below leaf 12, so the block's top does not coincide with that leaf.
    constexpr float kBlockTop = kTop - kPages * Size::leafGap - 0.0003f;
    AddShape(block,
             Moved(engine::Mesh::Box(
                       {Size::width - 0.004f, kBlockTop - Size::board, Size::depth - 0.004f}),
                   {Size::width / 2, (kBlockTop + Size::board) / 2, 0.0f}),
             Paint({0.93f, 0.92f, 0.88f, 1.0f}));

    // Indexed by leaf number, with the cover at 0, hence one more than the pages. The entries are
    // filled in place before the vector is moved into the turner.
    std::vector<BookPageTurner::Leaf> leaves(kPages + 1);
    engine::MeshRenderer* board = nullptr;
    MakeCover(model, leaves[0], board);
    const engine::Texture2D play = PlayTexture();
    for (int number = 1; number <= kPages; ++number) MakePage(model, number, leaves[number], play);
    auto* turner = model->AddComponent<BookPageTurner>();
    turner->SetLeaves(std::move(leaves), Size::width);
    turner->SetBody(board, {backBoard, spineBody});
    turner->SetShadow(shadow, {-0.03f, Size::width + 0.03f},
                      {-Size::width - 0.03f, Size::width + 0.03f});

    root->AddComponent<BookController>();
    root->AddComponent<BookAnimationController>();
    // Must stay last: the components wake here and look for children and neighbours that have to
    // exist by then.
    root->SetActive(true);
    return root;
}

}  // namespace quillora
