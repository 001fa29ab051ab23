/*
 * Walks the object trees of the drawn overlay canvases and turns their graphics into triangles in
 * screen pixels, which one batch gathers and sends to GL. DrawInterface sorts the root canvases,
 * DrawSubtree carries a narrowing clip downwards, and the image and text functions choose a
 * texture before they add vertices. The batch holds its draw back until texture, clip or blending
 * changes or it is destroyed, so elements paint in the order they were added. Its vertex array and
 * buffer are static and outlast a pass, so ReleaseInterface has to run while their context is
 * still current.
 */
#include "platform/engine/render/interface_pass.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>

#include "platform/engine/object.h"
#include "platform/engine/render/font.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/rect_mask_2d.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/text.h"

namespace engine::render_detail {
namespace {

// Batch's constructor describes this layout to GL as two, two and four floats, so a change to the
// fields needs a matching change there.
struct Vertex {
    glm::vec2 position;
    glm::vec2 uv;
    Color color;
};

// Bounds in target pixels, wide open until a mask narrows them. Masks intersect, so two that do
// not meet leave max below min, say 60 to 40, which Empty reports; bounds that only touch count as
// empty too.
struct Clip {
    glm::vec2 min{-1e9f};
    glm::vec2 max{1e9f};
    bool limited = false;
    bool Empty() const { return max.x <= min.x || max.y <= min.y; }
    bool operator==(const Clip&) const = default;
};

// An element's rectangle in screen pixels; local fractions (0..1 from its
// bottom-left) map onto it, whatever its rotation and scale.
struct Quad {
    // Corners 0, 1 and 3 serve as bottom-left, top-left and bottom-right; the remaining one
    // follows as origin + xAxis + yAxis, and depth is dropped. With origin (100, 50), xAxis (0,
    // 200) and yAxis (-80, 0), a quarter turn, At({0.5, 0}) gives (100, 150).
    glm::vec2 origin, xAxis, yAxis;
    explicit Quad(const std::array<glm::vec3, 4>& corners)
        : origin(corners[0]),
          xAxis(glm::vec2(corners[3]) - glm::vec2(corners[0])),
          yAxis(glm::vec2(corners[1]) - glm::vec2(corners[0])) {}
    glm::vec2 At(glm::vec2 fraction) const {
        return origin + xAxis * fraction.x + yAxis * fraction.y;
    }
};

// Vertices carry no texture, clip or blending of their own and are drawn with whatever Use chose
// last, so Use has to come before the Triangle calls it is meant for.
class Batch {
  public:
    explicit Batch(const TargetBinding& target) {
        // GL names mean nothing in another context, so a changed generation makes new objects
        // instead of reusing the old numbers.
        if (_generation != ContextGeneration()) {
            glGenVertexArrays(1, &_array);
            glGenBuffers(1, &_buffer);
            glBindVertexArray(_array);
            glBindBuffer(GL_ARRAY_BUFFER, _buffer);
            const GLsizei stride = sizeof(Vertex);
            for (GLuint attribute = 0; attribute < 3; ++attribute) {
                glEnableVertexAttribArray(attribute);
            }
            // The attribute pointers record the buffer bound at this moment, which is why it is
            // bound first; the null pointer is then offset 0 into it.
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(Vertex, uv)));
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(Vertex, color)));
            glBindVertexArray(0);
            _generation = ContextGeneration();
        }
        auto& program = Device::Require().InterfaceProgram();
        program.Use();
        glUniform2f(program.Uniform("uTargetSize"), float(target.width), float(target.height));
        glUniform1i(program.Uniform("uTexture"), 0);
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        // Alpha uses GL_ONE as its source factor so that coverage adds up correctly in the target:
        // alpha 0.5 over an opaque pixel gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give
        // 0.25 + 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        _targetHeight = target.height;
        _targetWidth = target.width;
    }
    ~Batch() {
        // The last batch has no later Use to push it out. It is drawn before the state is reset
        // because Flush may switch the scissor test on; a scissor or a closed depth mask left
        // behind would also restrict later clears.
        Flush();
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    static void Release() {
        // Deletes only names made in the current context, since the same numbers in a newer one
        // could belong to other objects. The zero generation marks them as gone.
        if (_generation == ContextGeneration() && _generation != 0) {
            glDeleteVertexArrays(1, &_array);
            glDeleteBuffers(1, &_buffer);
        }
        _generation = 0;
    }

    // Switches texture, clip and blending, drawing what was gathered under the
    // old ones. Opaque elements skip blending: reading the target back costs
    // the software rasteriser about as much as the fill itself.
    void Use(GLuint texture, const Clip& clip, bool blended = true) {
        if (texture == _texture && clip == _clip && blended == _blended) return;
        // Runs before the fields change, because Flush reads them to draw the vertices gathered so
        // far.
        Flush();
        _texture = texture;
        _clip = clip;
        _blended = blended;
    }

    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
        _vertices.insert(_vertices.end(), {a, b, c});
    }

  private:
    void Flush() {
        if (_vertices.empty()) return;
        if (_clip.limited) {
            glEnable(GL_SCISSOR_TEST);
            // Rounds outwards so that partly covered edge pixels stay visible, then limits to the
            // target: a clip from 10.3 to 20.2 becomes 10 to 21, a width of 11.
            const int x0 = std::max(0, int(std::floor(_clip.min.x)));
            const int y0 = std::max(0, int(std::floor(_clip.min.y)));
            const int x1 = std::min(_targetWidth, int(std::ceil(_clip.max.x)));
            const int y1 = std::min(_targetHeight, int(std::ceil(_clip.max.y)));
            // A clip wholly outside the target makes the differences negative, which glScissor
            // rejects as an error; zero lets nothing through instead.
            glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        if (_blended) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        // Bound here and not in Use, so other textures bound to unit 0 between Use and the flush
        // do no harm.
        glBindTexture(GL_TEXTURE_2D, _texture);
        glBindVertexArray(_array);
        glBindBuffer(GL_ARRAY_BUFFER, _buffer);
        // Gives the buffer new storage for each draw, so the driver need not wait for an earlier
        // draw that still reads the old contents.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_vertices.size() * sizeof(Vertex)),
                     _vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(_vertices.size()));
        glBindVertexArray(0);
        Device::Require().CountDrawCall();
        _vertices.clear();
    }

    static inline GLuint _array = 0;
    static inline GLuint _buffer = 0;
    static inline std::uint64_t _generation = 0;
    std::vector<Vertex> _vertices;
    GLuint _texture = 0;
    Clip _clip;
    bool _blended = true;
    int _targetWidth = 0;
    int _targetHeight = 0;
};

// A Texture2D's rows run from the top: fraction v from the bottom is t = 1 - v.
glm::vec2 TextureCoordinate(glm::vec2 uv, bool rowsFromTop) {
    return rowsFromTop ? glm::vec2(uv.x, 1.0f - uv.y) : uv;
}

// Maps the part of the quad between two fractions onto the texture part between two coordinates.
// The corners run a, b, c, d around the rectangle from its bottom-left, and both triangles share
// the diagonal a to c.
void Rectangle(Batch& batch, const Quad& quad, glm::vec2 from, glm::vec2 to, glm::vec2 uvFrom,
               glm::vec2 uvTo, bool rowsFromTop, Color color) {
    auto vertex = [&](glm::vec2 f, glm::vec2 uv) {
        return Vertex{quad.At(f), TextureCoordinate(uv, rowsFromTop), color};
    };
    const Vertex a = vertex(from, uvFrom);
    const Vertex b = vertex({to.x, from.y}, {uvTo.x, uvFrom.y});
    const Vertex c = vertex(to, uvTo);
    const Vertex d = vertex({from.x, to.y}, {uvFrom.x, uvTo.y});
    batch.Triangle(a, b, c);
    batch.Triangle(a, c, d);
}

// A point of the rectangle's edge seen from its centre at `angle` (clockwise from the top).
glm::vec2 EdgePoint(float angle) {
    const glm::vec2 direction{std::sin(angle), std::cos(angle)};
    // Stretches the direction until its longer component reaches half the side. At 45 degrees both
    // are about 0.707, so reach is about 0.707 and the point is the corner (1, 1); at angle 0 it
    // is the middle of the top, (0.5, 1).
    const float reach = 0.5f / std::max(std::abs(direction.x), std::abs(direction.y));
    return glm::vec2(0.5f) + direction * reach;
}

// Corners at their size, edges and middle stretched.
void DrawSliced(Batch& batch, const Image& image, const Quad& quad, Color color) {
    const Rect local = image.GetRectTransform()->GetRect();
    const float border = image.SliceBorder();
    // The border counts as local units here and as texels below. A border of 10 on a 100 x 40
    // rectangle gives fractions 0.1 and 0.25, so corners stay 10 x 10; the cap of one half makes
    // opposite corners meet instead of overlapping when the rectangle is too small.
    const glm::vec2 part = glm::min(glm::vec2(border) / local.Size(), glm::vec2(0.5f));
    const glm::vec2 texels =
        glm::min(glm::vec2(border) / glm::vec2(image.Sprite().Width(), image.Sprite().Height()),
                 glm::vec2(0.5f));
    const float xs[] = {0, part.x, 1 - part.x, 1};
    const float ys[] = {0, part.y, 1 - part.y, 1};
    const float us[] = {0, texels.x, 1 - texels.x, 1};
    const float vs[] = {0, texels.y, 1 - texels.y, 1};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            Rectangle(batch, quad, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]},
                      {us[i + 1], vs[j + 1]}, true, color);
        }
    }
}

void DrawImage(Batch& batch, const Image& image, const Quad& quad, const Clip& clip, Color color) {
    const float amount = image.FillAmount();
    if (amount <= 0.0f) return;
    GLuint texture = TextureCache::Resolve(image.Sprite());
    const bool rowsFromTop = texture != 0;
    if (!texture) texture = Device::Require().WhiteTexture();
    batch.Use(texture, clip, rowsFromTop || color.a < 1.0f);
    // Slicing applies to full images only; a partly filled one is cut from the plainly stretched
    // picture below.
    if (rowsFromTop && image.SliceBorder() > 0 && amount >= 1.0f) {
        DrawSliced(batch, image, quad, color);
        return;
    }
    const auto method = image.GetFillMethod();
    // A full radial image is the whole rectangle and needs no fan. The same limit serves position
    // and texture, so a horizontal amount of 0.25 shows the left quarter of the picture instead of
    // squeezing all of it in.
    if (amount >= 1.0f || method != FillMethod::Radial360) {
        const glm::vec2 to = method == FillMethod::Horizontal ? glm::vec2(amount, 1.0f)
                             : method == FillMethod::Vertical ? glm::vec2(1.0f, amount)
                                                              : glm::vec2(1.0f);
        Rectangle(batch, quad, {0, 0}, to, {0, 0}, to, rowsFromTop, color);
        return;
    }
    // A fan from the centre, split at the corners so each piece ends on one edge.
    const float end = amount * 2.0f * std::numbers::pi_v<float>;
    // Holds the fan's boundaries. For amount 0.5 the end is pi and the list becomes 0, pi/4,
    // 3pi/4, pi, which makes three triangles covering the right half.
    std::vector<float> angles{0.0f};
    for (int corner = 1; corner < 8; corner += 2) {
        const float angle = float(corner) * std::numbers::pi_v<float> / 4.0f;
        // The strict comparison keeps an end that falls exactly on a corner, such as amount 0.125,
        // from being listed twice and adding a triangle without area.
        if (angle < end) angles.push_back(angle);
    }
    angles.push_back(end);
    auto vertex = [&](glm::vec2 f) {
        return Vertex{quad.At(f), TextureCoordinate(f, rowsFromTop), color};
    };
    const Vertex centre = vertex(glm::vec2(0.5f));
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        batch.Triangle(centre, vertex(EdgePoint(angles[i])), vertex(EdgePoint(angles[i + 1])));
    }
}

void DrawRawImage(Batch& batch, const RawImage& image, const Quad& quad, const Clip& clip,
                  Color color) {
    GLuint texture = TextureCache::Resolve(image.Texture());
    const bool rowsFromTop = texture != 0;
    if (!texture) texture = Device::Require().WhiteTexture();
    batch.Use(texture, clip);
    const Rect uv = image.UVRect();
    // The UV rectangle picks the part of the texture that fills the whole element, so one starting
    // at u 0.5 with width 0.5 shows the right half.
    Rectangle(batch, quad, {0, 0}, {1, 1}, uv.Min(), uv.Max(), rowsFromTop, color);
}

void DrawText(Batch& batch, const Text& text, const RectTransform& rect, const Quad& quad,
              const Clip& clip, Color color) {
    if (text.GetText().empty()) return;
    Font* font = Font::Default(text.GetFontStyle());
    if (!font) return;
    const Rect local = rect.GetRect();
    if (local.width <= 0 || local.height <= 0) return;
    // The lengths of the axes are the element's size in screen pixels even when it is rotated, so
    // layout works in an upright box and the rotation returns through unitX and unitY.
    const glm::vec2 box{glm::length(quad.xAxis), glm::length(quad.yAxis)};
    const float scale = box.y / local.height;
    TextSettings settings;
    // Glyphs are laid out at their final pixel size: a local height of 50 shown 100 pixels high
    // gives scale 2, so font size 14 becomes 28. The vertical scale alone decides.
    settings.pixelSize = int(std::lround(float(text.FontSize()) * scale));
    settings.box = box;
    settings.alignment = text.Alignment();
    settings.horizontalOverflow = text.HorizontalOverflow();
    settings.verticalOverflow = text.VerticalOverflow();
    settings.lineSpacing = text.LineSpacing();
    const TextLayout layout = font->Layout(text.GetText(), settings);
    batch.Use(TextureCache::Resolve(font->Atlas()), clip);
    // Glyph pixels from the box's corner, along the element's own axes.
    const glm::vec2 unitX = quad.xAxis / box.x;
    const glm::vec2 unitY = quad.yAxis / box.y;
    auto at = [&](float x, float y, float u, float v) {
        return Vertex{quad.origin + unitX * x + unitY * y, {u, v}, color};
    };
    for (const auto& g : layout.glyphs) {
        // The lower edge takes the larger v because the atlas rows run from the top, so these
        // coordinates skip TextureCoordinate.
        const Vertex a = at(g.min.x, g.min.y, g.uvMin.x, g.uvMax.y);
        const Vertex b = at(g.max.x, g.min.y, g.uvMax.x, g.uvMax.y);
        const Vertex c = at(g.max.x, g.max.y, g.uvMax.x, g.uvMin.y);
        const Vertex d = at(g.min.x, g.max.y, g.uvMin.x, g.uvMin.y);
        batch.Triangle(a, b, c);
        batch.Triangle(a, c, d);
    }
}

// Works out the colour and the corners once and hands over by the graphic's actual type; a graphic
// of another type draws nothing.
void DrawGraphic(Batch& batch, const Graphic& graphic, const Clip& clip) {
    const Color color = graphic.DrawnColor();
    if (color.a <= 0.0f) return;
    const auto* rect = graphic.GetRectTransform();
    const Quad quad(rect->GetWorldCorners());
    if (const auto* image = dynamic_cast<const Image*>(&graphic)) {
        DrawImage(batch, *image, quad, clip, color);
    } else if (const auto* raw = dynamic_cast<const RawImage*>(&graphic)) {
        DrawRawImage(batch, *raw, quad, clip, color);
    } else if (const auto* label = dynamic_cast<const Text*>(&graphic)) {
        DrawText(batch, *label, *rect, quad, clip, color);
    }
}

// The clip is passed by value, so a mask narrows it for this object and its descendants but not
// for its siblings. A nested canvas is drawn at its place in the tree, and its own sorting order
// is not consulted.
void DrawSubtree(Batch& batch, const Object& object, Clip clip) {
    if (!object.ActiveSelf()) return;
    if (const auto* canvas = object.GetComponent<Canvas>();
        canvas && !canvas->IsActiveAndEnabled()) {
        return;
    }
    for (const auto* mask : object.GetComponents<RectMask2D>()) {
        if (!mask->IsActiveAndEnabled()) continue;
        const auto corners = mask->GetRectTransform()->GetWorldCorners();
        // The scissor is an upright rectangle, so a rotated mask clips to the box around its
        // corners.
        glm::vec2 min(corners[0]), max(corners[0]);
        for (const auto& corner : corners) {
            min = glm::min(min, glm::vec2(corner));
            max = glm::max(max, glm::vec2(corner));
        }
        // Intersects with the masks above: 0 to 100 and 60 to 150 leave 60 to 100. As this comes
        // before the graphics, a mask also clips those on its own object.
        clip.min = glm::max(clip.min, min);
        clip.max = glm::min(clip.max, max);
        clip.limited = true;
    }
    // Descendants can only narrow the clip further, so the whole branch can be skipped.
    if (clip.Empty()) return;
    for (const auto* graphic : object.GetComponents<Graphic>()) {
        if (graphic->IsActiveAndEnabled()) DrawGraphic(batch, *graphic, clip);
    }
    const Transform* transform = object.GetTransform();
    for (int i = 0; i < transform->ChildCount(); ++i) {
        DrawSubtree(batch, *transform->GetChild(i)->GetObject(), clip);
    }
}

}  // namespace

void DrawInterface(const TargetBinding& target) {
    std::vector<Canvas*> roots;
    for (Canvas* canvas : Canvas::All()) {
        // World-space canvases are drawn by the cameras, with the scene.
        if (canvas->IsRootCanvas() && canvas->IsDrawn() &&
            canvas->GetRenderMode() == RenderMode::ScreenSpaceOverlay) {
            roots.push_back(canvas);
        }
    }
    // A stable sort keeps canvases of equal order in the sequence Canvas::All gave them, so their
    // overlap does not change between frames.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->SortingOrder() < b->SortingOrder();
    });
    // Leaves before the batch is made, so a screen without overlays causes no GL calls here.
    if (roots.empty()) return;
    Batch batch(target);
    for (const Canvas* canvas : roots) DrawSubtree(batch, *canvas->GetObject(), {});
}

void ReleaseInterface() {
    Batch::Release();
}

}  // namespace engine::render_detail
