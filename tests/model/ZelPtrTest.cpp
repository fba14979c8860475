/*
 * Checks the counting handle CZelPtr, whose count lives in the object itself: a handle adds one
 * while it holds the object, and the last to let go deletes it. The test objects write their names
 * to a shared log as they are destroyed, so the tests can compare which went, how often and in
 * what order. Further tests cover counting from two threads, records placed in a SpeedKit's
 * memory, the empty state of new documents and the type numbers of the elements.
 */
#include "model/ZelPtr.h"
#include "model/ZelAlignmentPoly.h"
#include "model/ZelDocument.h"
#include "model/ZelGradients.h"
#include "platform/SpeedKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace QorZel {
namespace {

// Counts deletions per name, so a test sees which objects went and how often.
struct SDeletions
{
    // In order of deletion, so a test can also compare the whole sequence.
    std::vector<std::string> names;
    size_t Of(const std::string& name) const
    {
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
};

// A node that can own others through children and first, which lets the tests build trees and
// watch them go.
class CCounted : public CZelBase
{
public:
    // Keeps a reference to the log, so the log must outlive the object.
    CCounted(SDeletions& deletions, std::string name)
        : m_deletions(deletions), m_name(std::move(name))
    {
    }
    // The body runs before the members are destroyed, so a parent logs its name ahead of the
    // children it owns.
    ~CCounted() override
    {
        // Runs while the object's members are still whole. The check is needed because calling an
        // empty std::function throws.
        if (m_onDelete)
            m_onDelete();
        m_deletions.names.push_back(m_name);
    }
    int32_t Count() const { return m_refCount.load(); }

    std::vector<CZelPtr<CCounted>> children;
    CZelPtr<CCounted> first;
    std::function<void()> m_onDelete;

private:
    SDeletions& m_deletions;
    std::string m_name;
};

class CCountedLeaf : public CCounted
{
public:
    using CCounted::CCounted;
    ~CCountedLeaf() override { ++leafDestructors; }
    // Shared by all tests of the program run, so a test that compares it must set it to zero
    // first.
    static inline int leafDestructors = 0;
};

class ZelPtr : public ::testing::Test
{
protected:
    // The object starts with a count of 0 and belongs to nobody until a handle takes it.
    CCounted* Make(const std::string& name) { return new CCounted(m_deletions, name); }
    SDeletions m_deletions;
};

TEST_F(ZelPtr, CountsFollowTheHandles)
{
    CCounted* object = Make("a");
    EXPECT_EQ(object->Count(), 0);
    CZelPtr<CCounted> a(object);
    EXPECT_EQ(object->Count(), 1);
    CZelPtr<CCounted> b(a);
    EXPECT_EQ(object->Count(), 2);
    {
        CZelPtr<CCounted> c;
        c = b;
        EXPECT_EQ(object->Count(), 3);
        // A move hands the reference over: the count stays at 3 and c is left empty, so at the end
        // of the block only moved gives one back and the count falls to 2.
        CZelPtr<CCounted> moved(std::move(c));
        EXPECT_EQ(object->Count(), 3);
        EXPECT_FALSE(c);
    }
    EXPECT_EQ(object->Count(), 2);
    b = CZelPtr<CCounted>();
    EXPECT_EQ(object->Count(), 1);
    EXPECT_TRUE(m_deletions.names.empty());
    a.Reset();
    EXPECT_FALSE(a);
    EXPECT_EQ(m_deletions.names, std::vector<std::string>{"a"});
}

TEST_F(ZelPtr, AssigningTheSameObjectChangesNothing)
{
    CZelPtr<CCounted> a(Make("a"));
    CZelPtr<CCounted> b(a);
    // A second name for a, which makes the next line a copy of a handle onto itself.
    const CZelPtr<CCounted>& self = a;
    a = self;
    EXPECT_EQ(a->Count(), 2);
    a = b;
    EXPECT_EQ(a->Count(), 2);
    a.Reset(b.Get());
    EXPECT_EQ(a->Count(), 2);

    // Also for the only handle: a drop to zero on the way would delete the object.
    b.Reset();
    a = self;
    a.Reset(a.Get());
    EXPECT_EQ(a->Count(), 1);
    EXPECT_TRUE(m_deletions.names.empty());
}

TEST_F(ZelPtr, AssigningAnotherTakesTheNewFirst)
{
    CZelPtr<CCounted> handle(Make("old"));
    CZelPtr<CCounted> other(Make("new"));
    // Stays at -1 if the old object is never deleted during the assignment.
    int32_t newCountWhileOldGoes = -1;
    // Called from the destructor of "old". It must see 2, for other and handle; were the old
    // object released before the new one is taken, it would see 1.
    handle->m_onDelete = [&] { newCountWhileOldGoes = other->Count(); };
    handle = other;
    EXPECT_EQ(newCountWhileOldGoes, 2);
    EXPECT_EQ(m_deletions.names, std::vector<std::string>{"old"});
    EXPECT_EQ(other->Count(), 2);

    // Moving a handle in gives up the old object the same way.
    handle = CZelPtr<CCounted>(Make("third"));
    EXPECT_EQ(other->Count(), 1);
    EXPECT_EQ(handle->Count(), 1);
}

// The only handle of a parent moves down to a child that only the parent owns: the child must
// outlive its parent's deletion.
TEST_F(ZelPtr, HandleMovesDownToAChildOnlyTheOldObjectOwns)
{
    struct SCase
    {
        const char* name;
        std::function<void(CZelPtr<CCounted>&)> moveDown;
    };
    // The source of each assignment lies inside the parent that the assignment deletes, so the
    // child has to be secured before the parent is released.
    const SCase cases[] = {
        {"Reset", [](CZelPtr<CCounted>& h) { h.Reset(h->first.Get()); }},
        {"copy", [](CZelPtr<CCounted>& h) { h = h->first; }},
        {"move", [](CZelPtr<CCounted>& h) { h = std::move(h->first); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The log belongs to the fixture and would otherwise still hold the names of the case
        // before.
        m_deletions.names.clear();
        CZelPtr<CCounted> handle(Make("parent"));
        handle->first = Make("child");
        handle->first->first = Make("grandchild");
        c.moveDown(handle);
        EXPECT_EQ(m_deletions.names, std::vector<std::string>{"parent"});
        ASSERT_TRUE(handle);
        // The parent's own reference went with it, or was moved out, so the handle's is the only
        // one left.
        EXPECT_EQ(handle->Count(), 1);
        ASSERT_TRUE(handle->first);
        EXPECT_EQ(handle->first->Count(), 1);
        handle.Reset();
        EXPECT_EQ(m_deletions.names, (std::vector<std::string>{"parent", "child", "grandchild"}));
    }
}

TEST_F(ZelPtr, LastHandleDeletesTheSubtreeOnce)
{
    CZelPtr<CCounted> kept;
    {
        CZelPtr<CCounted> root(Make("root"));
        for (const char* name : {"a", "b", "c"}) {
            // This local handle goes at the end of each round, leaving the one in children as the
            // child's only owner.
            CZelPtr<CCounted> child(Make(name));
            child->first = Make(std::string(name) + "1");
            root->children.push_back(child);
        }
        root->first = Make("first");
        // Takes "b1", the object below "b". When root goes at the end of the block, 7 of the 8
        // objects go with it and "b1" stays with a count of 1.
        kept = root->children[1]->first;
    }
    // Everything but the object still held by a handle outside the tree went, each once.
    for (const char* name : {"root", "a", "b", "c", "a1", "c1", "first"})
        EXPECT_EQ(m_deletions.Of(name), 1u) << name;
    EXPECT_EQ(m_deletions.names.size(), 7u);
    EXPECT_EQ(kept->Count(), 1);
    kept.Reset();
    EXPECT_EQ(m_deletions.Of("b1"), 1u);
    EXPECT_EQ(m_deletions.names.size(), 8u);
}

TEST_F(ZelPtr, DerivedHandleConvertsAndDeletesThroughTheBase)
{
    CCountedLeaf::leafDestructors = 0;
    {
        CZelPtr<CCountedLeaf> leaf(new CCountedLeaf(m_deletions, "leaf"));
        CZelPtr<CCounted> base(leaf);
        EXPECT_EQ(base.Get(), leaf.Get());
        EXPECT_EQ(base->Count(), 2);
        CZelPtr<CZelBase> top = base;
        EXPECT_EQ(base->Count(), 3);
        // The two typed handles go first, so the last one is top, which knows only CZelBase. The
        // leaf's destructor then runs only through the virtual destructor of the base.
        leaf.Reset();
        base.Reset();
        EXPECT_TRUE(m_deletions.names.empty());
    }
    EXPECT_EQ(CCountedLeaf::leafDestructors, 1);
    EXPECT_EQ(m_deletions.names, std::vector<std::string>{"leaf"});
}

TEST_F(ZelPtr, CountsAreAtomic)
{
    CZelPtr<CCounted> shared(Make("shared"));
    // Each copy adds one and takes it away again at once. A lost update between the threads would
    // leave a count other than 1 or delete the object early.
    auto copyMany = [&] {
        for (int i = 0; i < 1000000; ++i)
            CZelPtr<CCounted> copy(shared);
    };
    std::thread one(copyMany);
    std::thread two(copyMany);
    one.join();
    two.join();
    EXPECT_EQ(shared->Count(), 1);
    EXPECT_TRUE(m_deletions.names.empty());
}

// Records made with a fast kit lie in its memory, packed and aligned, and are destroyed by the
// last handle as any other; the plain kit puts them on the heap. Either way the tree of records
// is whole, and each record goes exactly once.
TEST(ZelPtrKit, RecordsComeFromTheKitAndGoOnce)
{
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast kit" : "plain kit");
        SpeedKit plain;
        SpeedKit packed = SpeedKit::Fast(SpeedKit::Work::InLine);
        SpeedKit& kit = fast ? packed : plain;
        SDeletions deletions;
        {
            // Root and its leaves go at the end of this block, before the kit whose memory they
            // may lie in and before the log they write to.
            CZelPtr<CCounted> root = MakeZelIn<CCounted>(kit, deletions, "root");
            for (int i = 0; i < 10000; ++i) {
                root->children.push_back(
                    MakeZelIn<CCountedLeaf>(kit, deletions, "leaf" + std::to_string(i)));
                EXPECT_EQ(reinterpret_cast<uintptr_t>(root->children.back().Get()) %
                              alignof(std::max_align_t),
                          0u);
            }
            // Drops the handles from index 5000 on, so "leaf4999" is the last to stay and
            // "leaf5000" the first to go.
            root->children.resize(5000); // half of them go now
            EXPECT_EQ(deletions.names.size(), 5000u);
            EXPECT_EQ(deletions.Of("leaf4999"), 0u);
            EXPECT_EQ(deletions.Of("leaf5000"), 1u);
        }
        // 10000 leaves and the root; a record destroyed twice or left behind would change the sum.
        EXPECT_EQ(deletions.names.size(), 10001u);
        EXPECT_EQ(deletions.Of("root"), 1u);
        // The plain kit gives no record memory and returns null, which shows that the two rounds
        // really took different paths.
        EXPECT_EQ(kit.AllocateRecord(16) != nullptr, fast);
    }
}

TEST(ZelDocument, StartsEmpty)
{
    CZelDocument document;
    EXPECT_FALSE(document.objects);
    CZelObjects objects;
    EXPECT_FALSE(objects.version);
    EXPECT_FALSE(objects.lastModified);
    EXPECT_FALSE(objects.source);
    EXPECT_FALSE(objects.roadConstruction);
    EXPECT_FALSE(objects.infrastructure);
}

TEST(ZelElementKind, GetType)
{
    // Each row sets just one of the two handles. Type numbers start at 0 in both families, so a
    // number names a kind only together with its family: 0 is an arc in either, while 2 occurs
    // here only for the transition curve.
    struct SCase
    {
        const char* name;
        CZelPtr<CZelPolyElem> poly;
        CZelPtr<CZelGradElem> grad;
        int32_t type;
    };
    const SCase cases[] = {
        {"CZelPolyArc", MakeZel<CZelPolyArc>(), nullptr, 0},
        {"CZelPolyStraight", MakeZel<CZelPolyStraight>(), nullptr, 1},
        {"CZelPolyTransitionCurve", MakeZel<CZelPolyTransitionCurve>(), nullptr, 2},
        {"CZelGradArc", nullptr, MakeZel<CZelGradArc>(0.0, 0.0, 0.0), 0},
        {"CZelGradStraight", nullptr, MakeZel<CZelGradStraight>(0.0, 0.0), 1},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Falls back to grad when poly is null, so a row with neither would dereference a null
        // handle.
        EXPECT_EQ(row.poly ? row.poly->GetType() : row.grad->GetType(), row.type);
    }
}

} // namespace
} // namespace QorZel
