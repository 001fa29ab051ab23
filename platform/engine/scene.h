#pragma once
// The objects of the loaded scene. There is one Scene for the whole run
// (SceneManager::ActiveScene()); loading a scene empties it and builds it anew,
// so a reference to the Scene itself stays valid across loads.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.h"

namespace engine {

class Behaviour;

class Scene {
  public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& Name() const { return _name; }

    // A new active object, at the root or under `parent`. Made during a
    // frame, its behaviours start at the next frame's Start stage.
    Object* CreateObject(std::string name, Object* parent = nullptr);

    // The first object active in the hierarchy with this name (or root-based
    // path "Canvas/Panel"), in order of creation.
    Object* Find(std::string_view nameOrPath) const;
    std::vector<Object*> RootObjects() const;
    std::size_t ObjectCount() const { return _objects.size(); }

    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const;

  private:
    friend class Object;
    friend class Behaviour;
    friend class FrameLoop;
    friend class SceneManager;
    friend void Destroy(Object*);
    friend void Destroy(Component*);

    Scene() = default;

    void Register(Behaviour* behaviour) { _behaviours.push_back(behaviour); }
    void QueueStart(Behaviour* behaviour);
    void MarkForDestroy(Object* object);
    void MarkForDestroy(Component* component);

    // Frame stages.
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    // OnDisable and OnDestroy for everything marked (including what those
    // callbacks mark), then frees it all at once.
    void ProcessDestroyQueue();
    // Destroys every object with its callbacks (a scene unload).
    void Unload();
    // Frees every object without callbacks (teardown).
    void Clear();
    void Free(std::vector<Object*>& objects, std::vector<Component*>& components);

    std::string _name;
    std::vector<std::unique_ptr<Object>> _objects;  // in order of creation
    std::vector<Behaviour*> _behaviours;            // in order of addition
    std::vector<Behaviour*> _startQueue;
    std::vector<Object*> _pendingObjects;
    std::vector<Component*> _pendingComponents;
    bool _destroying = false;
};

template <typename T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> found;
    for (const auto& object : _objects) {
        if (!includeInactive && !object->ActiveInHierarchy()) continue;
        for (auto* match : object->GetComponents<T>()) found.push_back(match);
    }
    return found;
}

template <typename T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    for (const auto& object : _objects) {
        if (!includeInactive && !object->ActiveInHierarchy()) continue;
        if (auto* match = object->GetComponent<T>()) return match;
    }
    return nullptr;
}

}  // namespace engine
