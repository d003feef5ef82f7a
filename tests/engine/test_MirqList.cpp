#include "MirqList.h"

#include <gtest/gtest.h>

namespace {

int a = 1, b = 2, c = 3;

} // namespace

TEST(MirqList, AddNumbersFromOneAndRenumberFromZero)
{
    CMirqList list;
    EXPECT_EQ(list.GetCount(), 1);  // an empty list counts its head
    EXPECT_EQ(list.Add("a", &a), 1);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Add("b", &b), 1);
    EXPECT_EQ(list.Add("c", &c), 2);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Get(1), &a);
    EXPECT_EQ(list.Get(3), &c);
    EXPECT_EQ(list.RemoveAt(0), nullptr);  // nothing has index 0 yet
    EXPECT_EQ(list.Renumber(), 2);
    EXPECT_EQ(list.Get(0), &a);
    EXPECT_EQ(list.Get(2), &c);
    EXPECT_EQ(list.Get(3), nullptr);
    list.Push(&a);  // continues from the last index
    EXPECT_EQ(list.GetNext()->GetNext()->GetNext()->GetIndex(), 3);
    EXPECT_EQ(list.GetNext()->GetNext()->GetNext()->GetName(), nullptr);
}

TEST(MirqList, FindRemoveAndDuplicates)
{
    CMirqList list;
    list.Add("x", &a);
    list.Add("y", &b);
    list.Add("y", &c);
    list.Add(nullptr, &c);
    EXPECT_EQ(list.Find("y"), &b);
    EXPECT_EQ(list.Find(nullptr), nullptr);  // unnamed nodes never match
    EXPECT_EQ(list.Remove("y"), &b);        // a middle node leaves; the tail stays
    EXPECT_EQ(list.Find("y"), &c);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Get(3), &c);   // indexes unchanged: a gap at 2
    EXPECT_EQ(list.Get(4), &c);
    EXPECT_EQ(list.Get(2), nullptr);
    EXPECT_EQ(list.Remove("nothing"), nullptr);
    EXPECT_EQ(list.Remove(nullptr), nullptr);
    EXPECT_EQ(list.RemoveAt(4), &c);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(MirqList, TheHeadOnlyGivesUpItsValue)
{
    CMirqList list;
    list.Add("same", &a);
    list.Add("same", &b);
    EXPECT_EQ(list.Remove("same"), &a);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Remove("same"), nullptr);  // the emptied head still matches first
    EXPECT_EQ(list.Find("same"), nullptr);    // and hides the second node
    EXPECT_STREQ(list.GetName(), "same");
    EXPECT_EQ(list.GetIndex(), 1);
}

TEST(MirqList, RemoveAtNeverDestroysTheHead)
{
    CMirqList empty;  // an unused head has index 0 but holds no item
    EXPECT_EQ(empty.RemoveAt(0), nullptr);
    EXPECT_EQ(empty.GetCount(), 1);
    EXPECT_EQ(empty.Add("a", &a), 1);  // and is still usable
    EXPECT_EQ(empty.Find("a"), &a);

    CMirqList list;
    list.Add("a", &a);
    list.Add("b", &b);
    EXPECT_EQ(list.RemoveAt(1), &a);  // the head gives up its value only
    EXPECT_EQ(list.RemoveAt(1), nullptr);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetName(), "a");
    EXPECT_EQ(list.GetIndex(), 1);
    EXPECT_EQ(list.Get(2), &b);

    CMirqList renumbered;
    renumbered.Add("a", &a);
    renumbered.Add("b", &b);
    renumbered.Renumber();
    EXPECT_EQ(renumbered.RemoveAt(0), &a);  // index 0 is now the head's
    EXPECT_EQ(renumbered.GetCount(), 2);
    EXPECT_EQ(renumbered.Get(1), &b);
}

TEST(MirqList, ClearKeepsTheHeadItem)
{
    CMirqList list;
    list.Add("a", &a);
    list.Add("b", &b);
    list.Add("c", &c);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Find("a"), &a);
    EXPECT_EQ(list.Find("b"), nullptr);
    EXPECT_EQ(list.Add("d", &b), 1);
    EXPECT_EQ(list.GetNext()->GetIndex(), 2);
}

TEST(MirqList, NameIsCopied)
{
    CMirqList list;
    char name[] = "module";
    list.Add(name, &a);
    name[0] = 'X';
    EXPECT_EQ(list.Find("module"), &a);
}
