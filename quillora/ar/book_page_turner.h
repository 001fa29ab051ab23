#pragma once
// The default book's page turns as drawing sees them: the model's animation
// controller says which leaf turns and how far; this bends that leaf's
// subdivided mesh around the spine (its vertex program), swings the rigid
// cover board, keeps the turned leaves stacked in order and lets the back
// board and spine wear the cover's colour.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/engine/animation/animator.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/render/mesh_renderer.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

class BookPageTurner : public engine::Behaviour {
  public:
    // Something stiff lying on a leaf (its play button): it turns whole with
    // the leaf at its place on it, so where it is drawn and where it takes a
    // tap stay together, and once over it faces down.
    struct Rider {
        engine::WeakRef<engine::Object> object;
        glm::vec3 restPosition{0.0f};  // in the leaf's space, unturned
        glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    // Leaf 0 is the cover, turned whole about the spine; leaves 1 to 12 bend.
    struct Leaf {
        engine::WeakRef<engine::Object> hinge;
        std::vector<engine::WeakRef<engine::MeshRenderer>> bent;
        std::vector<Rider> riders;
        float lift = 0.0f;  // how much higher it lies once turned, over the leaves before it
    };

    // States "Page0".."Page{leaves}" rest with that many leaves turned;
    // "Forward{n}" turns leaf n over, "Back{n}" turns leaf n - 1 back.
    static void AddStates(engine::Animator& animator, int leaves, float turnSeconds);

    // `leafWidth`: spine to edge, as the bending program is given it.
    void SetLeaves(std::vector<Leaf> leaves, float leafWidth) {
        _leaves = std::move(leaves);
        _leafWidth = leafWidth;
    }
    void SetBody(engine::MeshRenderer* board, std::vector<engine::MeshRenderer*> followers);
    // The shadow spreads under the left half as the cover opens; `closed`
    // and `open` are its x extent in the model's space.
    void SetShadow(engine::Object* shadow, glm::vec2 closed, glm::vec2 open);

    // How far leaf k is turned now, 0 to 1.
    float Turned(int leaf) const;

  protected:
    void LateUpdate() override;

  private:
    engine::WeakRef<engine::MeshRenderer> _board;
    std::vector<engine::WeakRef<engine::MeshRenderer>> _followers;
    std::vector<Leaf> _leaves;
    float _leafWidth = 1.0f;
    engine::WeakRef<engine::Object> _shadow;
    glm::vec2 _shadowClosed{0.0f};
    glm::vec2 _shadowOpen{0.0f};
};

// The vertex program of a bending leaf: uniforms _Turn (0 to 1), _Lift, _Width.
const std::string& LeafBendProgram();

}  // namespace quillora
