/*
 * Checks how components own, find, free and notify one another. Logged stands in for a component:
 * it writes its destruction steps to a shared global list and keeps the notifications it receives
 * in its own Told. The tests build small owner trees, free parts or the whole, and compare the
 * exact order of what was recorded. A test that reads the global list has to clear it first, as
 * destructors in other tests add to it too.
 */
#include "platform/classes.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;

namespace {

// Global because the last entries come from destructors, after which the object's own fields can't
// be read.
std::vector<std::string> g_notifications;

struct Logged : TComponent {
    Logged(TComponent* owner, const std::string& name) : TComponent(owner) { SetName(name); }
    ~Logged() override { g_notifications.push_back("~" + Name()); }
    void BeforeDestruction() override {
        TComponent::BeforeDestruction();
        // Destroying() is read after the inherited call, so the entry shows the state that call
        // leaves behind.
        g_notifications.push_back("before " + Name() + (Destroying() ? " (destroying)" : ""));
    }
    std::vector<std::pair<TOperation, TComponent*>> Told;

protected:
    // Recorded before the inherited handling, so Told keeps the order of arrival.
    void Notification(TComponent* c, TOperation op) override {
        Told.emplace_back(op, c);
        TComponent::Notification(c, op);
    }
};

TEST(Components, TheOwnerFreesWhatItOwnsLastCreatedFirst) {
    g_notifications.clear();
    auto* owner = new Logged(nullptr, "Owner");
    new Logged(owner, "A");
    auto* b = new Logged(owner, "B");
    new Logged(b, "B1");
    new Logged(owner, "C");
    EXPECT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->Components(1), b);
    EXPECT_EQ(b->ComponentIndex(), 1);
    // The name is matched without regard to case.
    EXPECT_EQ(owner->FindComponent("b"), b);
    EXPECT_EQ(owner->FindComponent("B1"), nullptr); // not owned directly
    EXPECT_THROW(owner->Components(3), EListError);
    owner->Free();
    // Children go last created first: C, B, A. B1 falls between B's two entries because B frees
    // its own children in the same way, and an owner's "~" entry follows those of everything below
    // it.
    EXPECT_EQ(g_notifications,
              (std::vector<std::string>{"before Owner (destroying)", "before C (destroying)", "~C",
                                        "before B (destroying)", "before B1 (destroying)", "~B1",
                                        "~B", "before A (destroying)", "~A", "~Owner"}));
}

TEST(Components, FreeingOneTakesItOutOfItsOwner) {
    Logged owner(nullptr, "Owner");
    auto* a = new Logged(&owner, "A");
    auto* b = new Logged(&owner, "B");
    auto* c = new Logged(&owner, "C");
    // FreeAndNil clears a, so the address is kept for comparing; it must not be dereferenced after
    // that.
    TComponent* freed = a;
    FreeAndNil(a);
    EXPECT_EQ(a, nullptr);
    ASSERT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(owner.Components(0), b);
    using Told = std::vector<std::pair<TOperation, TComponent*>>;
    EXPECT_EQ(owner.Told,
              (Told{{opInsert, freed}, {opInsert, b}, {opInsert, c}, {opRemove, freed}}));
    // The owned components hear of a removal, not of an insertion.
    EXPECT_EQ(b->Told, (Told{{opRemove, freed}}));
    c->Free();
    owner.RemoveComponent(b); // no longer owned: not freed with the owner
    EXPECT_EQ(b->Owner(), nullptr);
    delete b;
}

// An owner freed as a whole frees its components without passing each
// one's going round the others; the one linked by FreeNotification is told.
TEST(Components, AnOwnerFreedAsAWholeTellsTheLinkedOnesOnly) {
    // Logs removals by name in the global list, which places them among the destruction entries;
    // Told alone could not show that order.
    struct Noting : Logged {
        using Logged::Logged;

    protected:
        void Notification(TComponent* c, TOperation op) override {
            // c's own destructor body has already run, as "~Watched" precedes this entry in the
            // log, so use nothing of c beyond its TComponent part.
            if (op == opRemove) g_notifications.push_back(Name() + " told of " + c->Name());
            Logged::Notification(c, op);
        }
    };
    auto* owner = new Logged(nullptr, "Owner");
    // Created first and therefore freed last, so the watcher is still alive when Watched goes.
    auto* watcher = new Noting(owner, "Watcher");
    new Noting(owner, "Bystander");
    auto* watched = new Logged(owner, "Watched");
    new Logged(owner, "Last");
    watched->FreeNotification(watcher);
    g_notifications.clear();
    owner->Free();
    EXPECT_EQ(g_notifications,
              (std::vector<std::string>{"before Owner (destroying)", "before Last (destroying)",
                                        "~Last", "before Watched (destroying)", "~Watched",
                                        "Watcher told of Watched", "before Bystander (destroying)",
                                        "~Bystander", "before Watcher (destroying)", "~Watcher",
                                        "~Owner"}));
}

TEST(Components, AFreeNotificationClientIsTold) {
    auto* shared = new Logged(nullptr, "Popup");
    Logged user(nullptr, "Form");
    shared->FreeNotification(&user);
    TComponent* gone = shared;
    shared->Free();
    using Told = std::vector<std::pair<TOperation, TComponent*>>;
    EXPECT_EQ(user.Told, (Told{{opRemove, gone}}));
    // A client freed first leaves no dangling link behind.
    auto* other = new Logged(nullptr, "Other");
    auto* client = new Logged(nullptr, "Client");
    other->FreeNotification(client);
    client->Free();
    // Had the link stayed, this would notify the freed client; the check is that the call gets
    // through.
    other->Free();
}

} // namespace
