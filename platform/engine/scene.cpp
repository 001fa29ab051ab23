/*
 * Owns the scene's objects, runs their behaviours through the frame stages and destroys in two
 * steps. MarkForDestroy sets _destroyed and queues the object or component; ProcessDestroyQueue
 * later runs the callbacks, sets _doomed and passes everything to Free in one batch. Ownership
 * lies in _objects, while the behaviour and start lists hold raw pointers, so Free strips doomed
 * entries from them before any memory goes. Clear goes to Free directly, without OnDestroy calls.
 */
#include "platform/engine/scene.h"

#include <algorithm>

#include "platform/engine/behaviour.h"
#include "platform/engine/debug.h"
#include "platform/engine/guarded_call.h"

namespace engine {

Scene::~Scene() {
    Clear();
}

Object* Scene::CreateObject(std::string name, Object* parent) {
    auto object = std::unique_ptr<Object>(new Object(*this, std::move(name)));
    Object* raw = object.get();
    _objects.push_back(std::move(object));
    if (parent) raw->GetTransform()->SetParent(parent->GetTransform(), false);
    return raw;
}

// For "Canvas/Panel" the loop looks for an active root named "Canvas" and asks it for "Panel"; if
// that fails, a later root of the same name gets its turn. Without a slash the whole text is the
// name, and an object at any depth matches.
Object* Scene::Find(std::string_view nameOrPath) const {
    auto slash = nameOrPath.find('/');
    std::string_view first = nameOrPath.substr(0, slash);
    for (const auto& object : _objects) {
        if (object->Name() != first || !object->ActiveInHierarchy()) continue;
        if (slash == std::string_view::npos) return object.get();
        if (object->GetTransform()->Parent()) continue;
        Object* found = object->FindChild(nameOrPath.substr(slash + 1));
        if (found && found->ActiveInHierarchy()) return found;
    }
    return nullptr;
}

std::vector<Object*> Scene::RootObjects() const {
    std::vector<Object*> roots;
    for (const auto& object : _objects) {
        if (!object->GetTransform()->Parent()) roots.push_back(object.get());
    }
    return roots;
}

void Scene::QueueStart(Behaviour* behaviour) {
    _startQueue.push_back(behaviour);
}

void Scene::MarkForDestroy(Object* object) {
    if (object->_destroyed) return;
    std::vector<Object*> subtree;
    object->CollectSubtree(subtree);
    // Each descendant is flagged and queued too, at once; those marked earlier are already in the
    // queue.
    for (Object* o : subtree) {
        if (o->_destroyed) continue;
        o->_destroyed = true;
        _pendingObjects.push_back(o);
    }
}

void Scene::MarkForDestroy(Component* component) {
    if (dynamic_cast<Transform*>(component)) {
        Debug::LogError("Destroy: the transform of " + component->Name() +
                        " cannot be destroyed; destroy its object instead");
        return;
    }
    // Callers pass a live component; the analyzer reads the dynamic_cast above as a null test.
    // NOLINTNEXTLINE(clang-analyzer-core.NullDereference)
    if (component->_destroyed) return;
    component->_destroyed = true;
    _pendingComponents.push_back(component);
}

void Scene::RunStarts() {
    // By index: a Start may make objects, whose behaviours start in this same stage.
    for (std::size_t i = 0; i < _startQueue.size(); ++i) {
        Behaviour* behaviour = _startQueue[i];
        // Cleared even when the behaviour is skipped below, because its queue entry is dropped at
        // the end of the stage either way.
        behaviour->_startQueued = false;
        if (behaviour->_started || !behaviour->_enabledApplied || behaviour->IsMarked()) continue;
        // Set before the call, so a Start that fails is not tried again next frame.
        behaviour->_started = true;
        detail::GuardedCall([&] { behaviour->Start(); },
                            [&] { return "Start on " + behaviour->Name(); });
    }
    _startQueue.clear();
}

void Scene::RunUpdates() {
    // Behaviours added during the stage have not started and wait for the next frame.
    std::size_t count = _behaviours.size();
    // Walked by index, since a callback that adds a behaviour may reallocate the vector.
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = _behaviours[i];
        if (!b->_started || !b->_enabledApplied || b->IsMarked()) continue;
        detail::GuardedCall([b] { b->Update(); }, [b] { return "Update on " + b->Name(); });
    }
}

void Scene::RunLateUpdates() {
    // Taken afresh, so behaviours added during the updates are within the count, but the _started
    // test still holds them back.
    std::size_t count = _behaviours.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = _behaviours[i];
        if (!b->_started || !b->_enabledApplied || b->IsMarked()) continue;
        detail::GuardedCall([b] { b->LateUpdate(); }, [b] { return "LateUpdate on " + b->Name(); });
    }
}

namespace {

// Gathers the behaviours into a list of their own, so callbacks that add components do not disturb
// the walk.
std::vector<Behaviour*> BehavioursOf(const std::vector<Object*>& objects) {
    std::vector<Behaviour*> behaviours;
    for (Object* object : objects) {
        for (auto* behaviour : object->GetComponents<Behaviour>()) behaviours.push_back(behaviour);
    }
    return behaviours;
}

}  // namespace

void Scene::ProcessDestroyQueue() {
    // A call made from within a callback returns here; the outer loop picks up whatever was marked
    // meanwhile.
    if (_destroying) return;
    _destroying = true;
    std::vector<Object*> doomedObjects;
    std::vector<Component*> doomedComponents;
    // Positions rather than iterators, because callbacks append to both pending lists while they
    // are being worked through.
    std::size_t nextObject = 0;
    std::size_t nextComponent = 0;
    auto destroyBehaviour = [](Behaviour* b) {
        // A behaviour that never awoke gets no OnDestroy, and _destroyCalled keeps it to one call
        // when both a component and its object are destroyed.
        if (!b->_awoken || b->_destroyCalled) return;
        b->_destroyCalled = true;
        detail::GuardedCall([b] { b->OnDestroy(); }, [b] { return "OnDestroy on " + b->Name(); });
    };
    while (true) {
        if (nextObject < _pendingObjects.size()) {
            Object* root = _pendingObjects[nextObject++];
            // Marking a parent P with a child C queues both. P's turn dooms the two together, so
            // C's own entry is skipped here.
            if (root->_doomed) continue;
            std::vector<Object*> subtree;
            root->CollectSubtree(subtree);
            // Parts doomed in an earlier turn have had their callbacks and are already in
            // doomedObjects; a second entry would repeat the work.
            std::erase_if(subtree, [](Object* o) { return o->_doomed; });
            for (Object* o : subtree) {
                o->_destroyed = true;
                o->_doomed = true;
                doomedObjects.push_back(o);
            }
            // All of the subtree is disabled before any of it hears OnDestroy.
            auto behaviours = BehavioursOf(subtree);
            for (Behaviour* b : behaviours) b->Refresh();
            for (Behaviour* b : behaviours) destroyBehaviour(b);
            continue;
        }
        // Reached only when no object is pending, so a component whose object is doomed is
        // skipped: it was handled, and will be freed, with that object.
        if (nextComponent < _pendingComponents.size()) {
            Component* component = _pendingComponents[nextComponent++];
            if (component->_doomed || component->_object->_doomed) continue;
            component->_doomed = true;
            doomedComponents.push_back(component);
            if (auto* b = dynamic_cast<Behaviour*>(component)) {
                b->Refresh();
                destroyBehaviour(b);
            }
            continue;
        }
        // Children made under a doomed object by those callbacks go with it.
        for (Object* o : doomedObjects) {
            for (int i = 0; i < o->GetTransform()->ChildCount(); ++i) {
                Object* child = o->GetTransform()->GetChild(i)->GetObject();
                if (child->_doomed) continue;
                // Queued directly, since MarkForDestroy would pass over a child that is already
                // flagged.
                child->_destroyed = true;
                _pendingObjects.push_back(child);
            }
        }
        // The loop ends only when the scan above found no new child; otherwise another round runs
        // their callbacks.
        if (nextObject == _pendingObjects.size()) break;
    }
    // Emptied while the pointers are still valid. _destroying stays true through Free, so a
    // destructor that asks for a scene load has it deferred.
    _pendingObjects.clear();
    _pendingComponents.clear();
    Free(doomedObjects, doomedComponents);
    _destroying = false;
}

void Scene::Free(std::vector<Object*>& objects, std::vector<Component*>& components) {
    if (objects.empty() && components.empty()) return;
    // Weak references read null before anything is torn down.
    for (Object* o : objects) {
        o->_lifetime.Invalidate();
        for (auto& c : o->_components) {
            // Components of a doomed object take the flag as well, which is what removes its
            // behaviours from the two lists below.
            c->_doomed = true;
            c->_lifetime.Invalidate();
        }
    }
    for (Component* c : components) c->_lifetime.Invalidate();
    for (Object* o : objects) {
        Transform* parent = o->GetTransform()->Parent();
        // Only a surviving parent needs its child list corrected; a doomed one goes in the same
        // batch.
        if (parent && !parent->GetObject()->_doomed) parent->RemoveChild(o->GetTransform());
    }
    std::erase_if(_behaviours, [](Behaviour* b) { return b->_doomed; });
    std::erase_if(_startQueue, [](Behaviour* b) { return b->_doomed; });

    // Moved out first: destructors of user components may call back into the scene.
    std::vector<std::unique_ptr<Component>> freedComponents;
    for (Component* c : components) freedComponents.push_back(c->_object->Remove(c));
    // The stable partition keeps the survivors in order of creation, on which Find relies for its
    // first match.
    auto kept = std::stable_partition(_objects.begin(), _objects.end(),
                                      [](const auto& o) { return !o->_doomed; });
    std::vector<std::unique_ptr<Object>> freedObjects(std::make_move_iterator(kept),
                                                      std::make_move_iterator(_objects.end()));
    _objects.erase(kept, _objects.end());
    // Components go before objects. Left to the end of the scope, the vectors would be destroyed
    // in reverse order of declaration, objects first.
    freedComponents.clear();
    freedObjects.clear();
}

void Scene::Unload() {
    // Marking the roots is enough, as each takes its subtree along. _objects itself does not
    // change until the queue is processed.
    for (const auto& object : _objects) {
        if (!object->GetTransform()->Parent()) MarkForDestroy(object.get());
    }
    ProcessDestroyQueue();
}

void Scene::Clear() {
    // Routines are stopped while every owner is still alive, because ending one also edits its
    // owner's list.
    for (const auto& object : _objects) {
        for (auto* behaviour : object->GetComponents<Behaviour>()) behaviour->StopAllCoroutines();
    }
    std::vector<Object*> all;
    for (const auto& object : _objects) {
        // Free selects objects by this flag, not by the list it is given alone.
        object->_doomed = true;
        all.push_back(object.get());
    }
    std::vector<Component*> none;
    Free(all, none);
    _pendingObjects.clear();
    _pendingComponents.clear();
    _startQueue.clear();
    _behaviours.clear();
}

}  // namespace engine
