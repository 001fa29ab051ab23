/*
 * Poses the book's leaves from the animator's current state. AddStates builds the chain of resting
 * and turning states; Turned reads the state's name and time back as one leaf's fraction, and
 * LateUpdate applies it to the cover's hinge, the page materials and the riders. The same pass
 * fits the shadow to the cover and copies the board's colour to its followers. Scene objects are
 * held weakly, so a destroyed one is skipped.
 */
#include "quillora/ar/book_page_turner.h"

#include <fmt/format.h>
#include <cmath>
#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/object.h"
#include "platform/engine/transform.h"

namespace quillora {
namespace {

// A turn starts and ends gently, as a hand turns a page.
float SmoothStep(float t) {
    // Expects t from 0 to 1 and keeps both ends: 0.25 becomes about 0.16, 0.5 stays 0.5.
    return t * t * (3.0f - 2.0f * t);
}

// The angle about the spine of a leaf's point `r` from it; as in the bending program.
float BendAngle(float turned, float r, float width) {
    // Halfway through a turn the spine side stands at 90 degrees and the edge at pi/2 - 0.9, about
    // 38 degrees. Riders use this copy of the formula, so a change here must be made in the
    // program text too, or they leave the paper.
    const float pi = glm::pi<float>();
    return pi * turned - 0.9f * std::sin(pi * turned) * (r / width);
}

}  // namespace

const std::string& LeafBendProgram() {
    // The outer part of the leaf lags behind the part at the spine, so the
    // page curls as it turns; once it is over it lies flat again.
    static const std::string program = R"(
uniform float _Turn;
uniform float _Lift;
uniform float _Width;
void ModifyVertex(inout vec3 position, inout vec3 normal, vec2 uv) {
    float r = position.x;
    float angle = 3.14159265 * _Turn - 0.9 * sin(3.14159265 * _Turn) * (r / _Width);
    float c = cos(angle);
    float s = sin(angle);
    position = vec3(r * c - position.y * s, r * s + position.y * c + _Lift * _Turn, position.z);
    normal = vec3(normal.x * c - normal.y * s, normal.x * s + normal.y * c, normal.z);
}
)";
    return program;
}

// For 12 leaves this makes Page0 to Page12, joined by Forward0 to Forward11 and Back1 to Back12.
// Page0 has no way back and Page12 none forward. Turned parses these names, so both must change
// together.
void BookPageTurner::AddStates(engine::Animator& animator, int leaves, float turnSeconds) {
    for (int n = 0; n <= leaves; ++n) {
        engine::Animator::State page{fmt::format("Page{}", n), 0.0f, {}};
        if (n < leaves) page.transitions.push_back({fmt::format("Forward{}", n), "+"});
        if (n > 0) page.transitions.push_back({fmt::format("Back{}", n), "-"});
        animator.AddState(std::move(page));
    }
    for (int n = 0; n < leaves; ++n) {
        animator.AddState(
            {fmt::format("Forward{}", n), turnSeconds, {{fmt::format("Page{}", n + 1), ""}}});
        animator.AddState(
            {fmt::format("Back{}", n + 1), turnSeconds, {{fmt::format("Page{}", n), ""}}});
    }
}

void BookPageTurner::SetBody(engine::MeshRenderer* board,
                             std::vector<engine::MeshRenderer*> followers) {
    _board = board;
    _followers.assign(followers.begin(), followers.end());
}

void BookPageTurner::SetShadow(engine::Object* shadow, glm::vec2 closed, glm::vec2 open) {
    _shadow = shadow;
    _shadowClosed = closed;
    _shadowOpen = open;
}

// In Forward2 at half time leaves 0 and 1 give 1, leaf 2 gives 0.5 and the rest 0; in Back2 leaf 1
// runs from 1 down to 0. Without an animator or a known state name the book counts as closed.
float BookPageTurner::Turned(int leaf) const {
    const auto* animator = GetComponent<engine::Animator>();
    if (!animator) return 0.0f;
    const std::string& state = animator->CurrentState();
    int n = 0;
    const float t = SmoothStep(animator->NormalizedTime());
    if (std::sscanf(state.c_str(), "Page%d", &n) == 1) return leaf < n ? 1.0f : 0.0f;
    if (std::sscanf(state.c_str(), "Forward%d", &n) == 1) {
        return leaf < n ? 1.0f : leaf == n ? t : 0.0f;
    }
    if (std::sscanf(state.c_str(), "Back%d", &n) == 1) {
        return leaf < n - 1 ? 1.0f : leaf == n - 1 ? 1.0f - t : 0.0f;
    }
    return 0.0f;
}

void BookPageTurner::LateUpdate() {
    for (std::size_t k = 0; k < _leaves.size(); ++k) {
        const float turned = Turned(static_cast<int>(k));
        const Leaf& leaf = _leaves[k];
        // No bent meshes marks a rigid leaf, which turns by its hinge; its riders are not visited.
        if (leaf.bent.empty()) {
            if (auto* hinge = leaf.hinge.Lock()) {
                hinge->GetTransform()->SetLocalRotation(
                    glm::angleAxis(turned * glm::pi<float>(), glm::vec3(0.0f, 0.0f, 1.0f)));
            }
            continue;
        }
        for (const Rider& rider : leaf.riders) {
            engine::Object* object = rider.object.Lock();
            if (!object) continue;
            const glm::vec3 rest = rider.restPosition;
            const float angle = BendAngle(turned, rest.x, _leafWidth);
            const float c = std::cos(angle), s = std::sin(angle);
            engine::Transform* transform = object->GetTransform();
            transform->SetLocalPosition(
                {rest.x * c - rest.y * s, rest.x * s + rest.y * c + leaf.lift * turned, rest.z});
            // The rest rotation applies first, then the leaf's angle about the spine axis.
            transform->SetLocalRotation(glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f)) *
                                        rider.restRotation);
        }
        for (const auto& reference : leaf.bent) {
            if (auto* renderer = reference.Lock()) {
                engine::Material material = renderer->GetMaterial();  // the renderer's own
                material.SetFloat("_Turn", turned);
                material.SetFloat("_Lift", leaf.lift);
            }
        }
    }
    if (auto* shadow = _shadow.Lock()) {
        // The shadow's mesh must be one unit wide, since its x scale is set to the extent itself:
        // from -0.33 to 0.33 gives centre 0 and scale 0.66.
        const glm::vec2 extent = glm::mix(_shadowClosed, _shadowOpen, Turned(0));
        engine::Transform* transform = shadow->GetTransform();
        const glm::vec3 at = transform->LocalPosition();
        const glm::vec3 scale = transform->LocalScale();
        transform->SetLocalPosition({(extent.x + extent.y) / 2, at.y, at.z});
        transform->SetLocalScale({extent.y - extent.x, scale.y, scale.z});
    }
    if (const auto* board = _board.Lock()) {
        const engine::Color body = board->GetMaterial().GetColor();
        for (const auto& reference : _followers) {
            if (auto* follower = reference.Lock()) {
                engine::Material material = follower->GetMaterial();
                // Followers keep their own alpha, so a fade that sets it on each material is not
                // overwritten here.
                material.SetColor(body.WithAlpha(material.GetColor().a));
            }
        }
    }
}

}  // namespace quillora
