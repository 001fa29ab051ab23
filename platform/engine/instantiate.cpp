/*
 * Copies an object tree in three phases: build inactive copies, repoint the references between
 * them, then activate the root. While components are cloned, a TemplateCopy is installed as the
 * thread's current remap, where repoint callbacks can be collected, and each original is mapped to
 * its copy by lifetime. Repointing waits until the map is complete, because a reference in an
 * early object may target a later one. Activation comes last, so woken behaviours find the whole
 * tree in place.
 */
#include "platform/engine/instantiate.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <typeinfo>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/scene.h"
#include "platform/engine/weak_ref.h"

namespace engine {
namespace detail {
namespace {
thread_local ReferenceRemap* currentRemap = nullptr;

std::string TypeName(const Component& component) {
    const char* mangled = typeid(component).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : mangled;
    // The demangled name is allocated with malloc and belongs to the caller; free accepts the null
    // left by a failure.
    std::free(readable);
    return name;
}

class TemplateCopy final : public ReferenceRemap {
  public:
    // The previous remap is put back on destruction, so copies on one thread may nest but must end
    // in reverse order.
    TemplateCopy() : _previous(currentRemap) { currentRemap = this; }
    ~TemplateCopy() { currentRemap = _previous; }
    TemplateCopy(const TemplateCopy&) = delete;
    TemplateCopy& operator=(const TemplateCopy&) = delete;

    void Collect(std::function<void(const ReferenceRemap&)> repoint) override {
        _repoints.push_back(std::move(repoint));
    }
    const Counterpart* Find(const LifetimeWatch& watch) const override {
        // A dead target has a null owner, which is never a key here, so it finds no counterpart.
        auto found = _counterparts.find(watch.Owner());
        return found == _counterparts.end() ? nullptr : &found->second;
    }

    template <typename T>
    void Map(const T* original, T* copy) {
        _counterparts[original->Lifetime().Watch().Owner()] = {original, copy,
                                                               copy->Lifetime().Watch()};
    }

    // Outside the copying: repointing copies references itself.
    void Repoint() {
        currentRemap = _previous;
        for (const auto& repoint : _repoints) repoint(*this);
        currentRemap = this;
    }

  private:
    ReferenceRemap* _previous;
    std::vector<std::function<void(const ReferenceRemap&)>> _repoints;
    std::map<const void*, Counterpart> _counterparts;  // by the original's lifetime
};

}  // namespace

ReferenceRemap* ReferenceRemap::Current() {
    return currentRemap;
}

}  // namespace detail

Object* Instantiate(const Object& original, Object* parent) {
    auto copyOf = [](const Component& component, Object* target) -> std::unique_ptr<Component> {
        if (!component._cloner) return nullptr;
        // Tells the copied component's constructor that it belongs to the target, not to the
        // source's object. It must stay in scope during the clone.
        detail::ComponentConstruction construction(target);
        return component._cloner(component);
    };
    detail::TemplateCopy copies;
    std::vector<std::pair<const Object*, Object*>> made;
    // Breadth first, so each copy's parent exists; all inactive until the end.
    made.emplace_back(&original, original.GetScene()->CreateObject(original.Name(), parent));
    // Set directly, as nothing is there to notify yet. With the root inactive, behaviours attached
    // below are inactive in the hierarchy whatever their own flags say.
    made.front().second->_activeSelf = false;
    for (std::size_t i = 0; i < made.size(); ++i) {
        // The pair is copied, not referenced, because adding children to `made` below can
        // reallocate it. For a root with children A and B, and C under A, the order is root, A, B,
        // C.
        const auto [source, copy] = made[i];
        copies.Map<Object>(source, copy);
        copy->SetLayer(source->Layer());
        if (i > 0) copy->_activeSelf = source->_activeSelf;
        if (auto transform = copyOf(*source->GetTransform(), copy)) {
            copies.Map<Component>(source->GetTransform(), transform.get());
            copy->ReplaceTransform(
                std::unique_ptr<Transform>(static_cast<Transform*>(transform.release())), true);
        }
        // Index 0 is the transform, already replaced above.
        for (std::size_t c = 1; c < source->_components.size(); ++c) {
            const Component& component = *source->_components[c];
            auto duplicate = copyOf(component, copy);
            if (!duplicate) {
                Debug::LogError("Instantiate: " + detail::TypeName(component) + " of \"" +
                                source->Name() + "\" cannot be copied and is left out");
                continue;
            }
            copies.Map<Component>(&component, duplicate.get());
            copy->Attach(std::move(duplicate));
        }
        for (int k = 0; k < source->GetTransform()->ChildCount(); ++k) {
            const Object* child = source->GetTransform()->GetChild(k)->GetObject();
            made.emplace_back(child, child->GetScene()->CreateObject(child->Name(), copy));
        }
    }
    copies.Repoint();
    Object* root = made.front().second;
    // If the original is inactive this returns at once, since the copy's flag is already false.
    root->SetActive(original._activeSelf);
    return root;
}

}  // namespace engine
