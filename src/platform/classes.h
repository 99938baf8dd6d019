// Components: objects with an owner that frees them.
//
// A component is created with its owner (or none) and goes into the owner's
// Components[] list; the owner frees what it owns when it is freed itself,
// the last created first. Components are freed with Free() (or FreeAndNil),
// which runs BeforeDestruction (a form's OnDestroy) and frees the owned
// components while the object is still whole, then deletes it. A plain
// delete works too, but skips BeforeDestruction and frees the owned
// components only after the derived destructors have run.
//
// FreeNotification(other) asks to be told, through Notification(other,
// opRemove), when other is freed; an owner is told of every component
// inserted into or removed from it and passes a removal on to its components,
// except while it is freed itself: then its components go with it and learn
// of each other's going only through FreeNotification. (An insertion
// concerns the owner alone. Passed round, the news made building and freeing
// a form of n controls cost n * n calls.)
#pragma once

#include "platform/object.h"
#include "platform/stringlist.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace kardeno {

enum TOperation { opInsert, opRemove };

// ComponentState bits.
enum : unsigned {
    csLoading = 1u << 0,    // being built (controls' "being created" mark)
    csDestroying = 1u << 1, // BeforeDestruction has begun: only OnDestroy fires now
};

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    ~TComponent() override;
    const char* ClassName() const override { return "TComponent"; }

    // Runs once after the constructor of the most derived class; forms fire
    // OnCreate here. Create<T>() and TApplication::CreateForm call it.
    virtual void AfterConstruction() {}
    // Runs once before the destructors, while the object is whole; forms fire
    // OnDestroy here. Free() calls it; it marks the component csDestroying.
    virtual void BeforeDestruction();
    // BeforeDestruction, then frees the owned components (while this one is
    // still whole), then delete.
    void Free();

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    // EListError outside 0..ComponentCount()-1.
    TComponent* Components(int index) const;
    int ComponentIndex() const; // place in the owner's list, -1 without owner
    // Finds an owned component by name (without case); nullptr when none.
    TComponent* FindComponent(const std::string& name) const;
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component, the last created first.
    void DestroyComponents();

    const std::string& Name() const { return FName; }
    void SetName(const std::string& name) { FName = name; }
    intptr_t Tag() const { return FTag; }
    void SetTag(intptr_t tag) { FTag = tag; }

    unsigned ComponentState() const { return FComponentState; }
    bool Destroying() const { return (FComponentState & csDestroying) != 0; }
    void SetLoading(bool loading);

    // Asks to be told (Notification(component, opRemove)) when component is
    // freed; the link is dropped by either side's destruction.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

protected:
    // Told of components inserted into or removed from this one, and of the
    // destruction of components this one asked FreeNotification of. The
    // default passes a removal on to the owned components.
    virtual void Notification(TComponent* component, TOperation operation);
    // Sets csDestroying (destructors that run without Free use it).
    void MarkDestroying() { FComponentState |= csDestroying; }

private:
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies; // both directions of each link
    std::string FName;
    intptr_t FTag = 0;
    unsigned FComponentState = 0;
    bool FBeforeDestructionDone = false;
};

// Creates a component and runs its AfterConstruction (a form's OnCreate).
template <class T, class... Args> T* Create(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->AfterConstruction();
    return object;
}

// Frees the object (Free() for components, delete otherwise) and clears the
// pointer first, so that handlers run while freeing already see nullptr.
template <class T> void FreeAndNil(T*& object) {
    T* old = object;
    object = nullptr;
    if (!old) return;
    if constexpr (std::is_base_of_v<TComponent, T>)
        old->Free();
    else
        delete old;
}

} // namespace kardeno
