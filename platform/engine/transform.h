#pragma once
// Position, rotation and scale of an object relative to its parent, and the
// object hierarchy. Every object has exactly one transform; a derived
// transform (a rectangle transform, say) replaces it through
// Object::AddComponent<Derived>(), keeping the hierarchy and local values.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"

namespace engine {

class Transform : public Component {
  public:
    Transform() = default;
    // The local values; the copy's place in the hierarchy is its own.
    Transform(const Transform& other)
        : Component(other),
          _localPosition(other._localPosition),
          _localRotation(other._localRotation),
          _localScale(other._localScale) {}

    // Virtual so that a rectangle transform can keep its position relative to
    // its anchors; everything in this class reads and writes through them.
    virtual glm::vec3 LocalPosition() const { return _localPosition; }
    virtual void SetLocalPosition(const glm::vec3& position) { _localPosition = position; }
    glm::quat LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const glm::quat& rotation) { _localRotation = rotation; }
    glm::vec3 LocalEulerAngles() const;  // degrees
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(const glm::vec3& scale) { _localScale = scale; }

    // World space.
    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& position);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& rotation);
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 LocalMatrix() const;

    Transform* Parent() const { return _parent; }
    // With worldPositionStays the object keeps its place in the world; else its
    // local values. A parent inside this object's own subtree is refused.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    Transform* Root();

    // A descendant by name, or by a path of names ("Panel/Title"); inactive ones included.
    Transform* Find(std::string_view path) const;

  protected:
    // A replaced transform hands its values to the one replacing it.
    virtual void CopyFrom(const Transform& other);
    // Runs after this transform's parent changed.
    virtual void OnParentChanged() {}
    // Runs when a child was added, removed or moved among its siblings, or
    // when a child's object was activated or deactivated.
    virtual void OnChildrenChanged() {}

  private:
    friend class Object;
    friend class Scene;
    void RemoveChild(Transform* child);
    void NotifyChildrenChanged() { OnChildrenChanged(); }

    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
};

}  // namespace engine
