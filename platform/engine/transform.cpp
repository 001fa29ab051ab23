/*
 * Computes world placement on demand from local values by walking up the parent links, so nothing
 * cached needs refreshing when an ancestor moves. World setters convert into the parent's space
 * and store local values. Parent and child links are plain pointers that must agree in both
 * directions, which SetParent keeps up before it runs the change hooks.
 */
#include "platform/engine/transform.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <limits>

#include "platform/engine/debug.h"
#include "platform/engine/object.h"

namespace engine {

glm::vec3 Transform::LocalEulerAngles() const {
    return glm::degrees(glm::eulerAngles(_localRotation));
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    _localRotation = glm::quat(glm::radians(degrees));
}

glm::mat4 Transform::LocalMatrix() const {
    // Applied to a point from right to left: scale, then rotation, then translation. LocalPosition
    // is virtual, so a derived transform's own position is used.
    return glm::translate(glm::mat4(1.0f), LocalPosition()) * glm::mat4_cast(_localRotation) *
           glm::scale(glm::mat4(1.0f), _localScale);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    return _parent ? _parent->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Transform::Position() const {
    return glm::vec3(LocalToWorldMatrix()[3]);
}

void Transform::SetPosition(const glm::vec3& position) {
    // The w of 1 makes the parent's translation count, as a point needs.
    SetLocalPosition(
        _parent ? glm::vec3(glm::inverse(_parent->LocalToWorldMatrix()) * glm::vec4(position, 1.0f))
                : position);
}

glm::quat Transform::Rotation() const {
    return _parent ? _parent->Rotation() * _localRotation : _localRotation;
}

void Transform::SetRotation(const glm::quat& rotation) {
    _localRotation = _parent ? glm::inverse(_parent->Rotation()) * rotation : rotation;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    // Climbs from the new parent to its root; meeting this transform means a cycle, which would
    // make the upward walks endless. Passing the transform itself is caught on the first step.
    for (Transform* p = parent; p; p = p->_parent) {
        if (p == this) {
            Debug::LogError("SetParent: " + Name() + " cannot be placed under its own descendant");
            return;
        }
    }
    // Taken before the links change, since afterwards the old parent no longer contributes.
    glm::mat4 world = LocalToWorldMatrix();
    if (_parent) _parent->RemoveChild(this);
    _parent = parent;
    if (_parent) _parent->_children.push_back(this);
    if (worldPositionStays) {
        glm::mat4 local = _parent ? glm::inverse(_parent->LocalToWorldMatrix()) * world : world;
        glm::vec3 position;
        glm::vec3 skew;
        glm::vec4 perspective;
        // Scale and rotation go straight into the members, while the position passes through the
        // virtual setter. Skew and perspective are dropped.
        glm::decompose(local, _localScale, _localRotation, position, skew, perspective);
        SetLocalPosition(position);
    }
    // The hooks run once the links and local values are final.
    OnParentChanged();
    if (_parent) _parent->OnChildrenChanged();
    GetObject()->RefreshSubtree();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return _children[static_cast<std::size_t>(index)];
}

int Transform::SiblingIndex() const {
    if (!_parent) return 0;
    auto& siblings = _parent->_children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    // Clamped after the removal, so the size itself is a valid index meaning the end. For A, B, C,
    // moving A to 2 leaves B, C and inserts it last.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
    _parent->OnChildrenChanged();
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(std::numeric_limits<int>::max());
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

Transform* Transform::Root() {
    Transform* root = this;
    while (root->_parent) root = root->_parent;
    return root;
}

// Each name is matched against direct children only, and the first match is kept without trying
// later siblings of the same name. "Panel/Title" finds child Panel, then Title among its children.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (at && !path.empty()) {
        auto slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (auto* child : at->_children) {
            if (child->Name() == name) {
                next = child;
                break;
            }
        }
        at = next;
    }
    // An empty path never leaves this transform and gives null.
    return const_cast<Transform*>(at == this ? nullptr : at);
}

void Transform::CopyFrom(const Transform& other) {
    // Read through the virtual getter, so a derived source hands over the position it reports.
    _localPosition = other.LocalPosition();
    _localRotation = other._localRotation;
    _localScale = other._localScale;
}

void Transform::RemoveChild(Transform* child) {
    std::erase(_children, child);
    OnChildrenChanged();
}

}  // namespace engine
