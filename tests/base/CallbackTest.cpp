/*
 * Checks the member-function callbacks and the slots that hold them: calls with zero to three
 * arguments, clones that keep pointing at the same owner, empty callbacks and slots that throw a
 * logic_error instead of calling through, and slots that store their own clone, so the original
 * may go out of scope and a copied slot stays set when its source is cleared.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/base/LuCBFunc.h"

namespace {
// Keeps a running total, so each result also shows how many calls came before it.
struct Counter {
    int total = 0;
    int Add(int n)
    {
        total += n;
        return total;
    }
    void Reset() { total = 0; }
    std::string Join(const std::string& a, int b, char c) { return a + std::to_string(b) + c; }
};
} // namespace

TEST(LuCBFunc, InvokeCloneAndOwner)
{
    Counter counter;
    LuCBFunc1<Counter, int, int> add(&counter, &Counter::Add);
    EXPECT_EQ(add.Invoke(2), 2);
    // operator() forwards to Invoke: the total goes from 2 to 5.
    EXPECT_EQ(add(3), 5);
    EXPECT_EQ(add.Owner(), &counter);

    std::unique_ptr<LuBaseCBFunc1<int, int>> clone = add.Clone();
    // The clone still calls the same counter: 5 + 10 = 15.
    EXPECT_EQ(clone->Invoke(10), 15);
    EXPECT_EQ(clone->Owner(), &counter);

    LuCBFunc<Counter, void> reset(&counter, &Counter::Reset);
    reset.Invoke();
    EXPECT_EQ(counter.total, 0);

    LuCBFunc3<Counter, std::string, const std::string&, int, char> join(&counter, &Counter::Join);
    EXPECT_EQ(join.Invoke("a", 1, 'c'), "a1c");
}

TEST(LuCBFunc, EmptyCallbacksThrow)
{
    LuCBFunc1<Counter, int, int> empty;
    EXPECT_EQ(empty.Owner(), nullptr);
    try {
        empty.Invoke(1);
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        // The message text is part of the contract, not only the exception type.
        EXPECT_STREQ(error.what(), "Invalid Callback");
    }

    LuCallbackSlot<int, int> slot;
    EXPECT_FALSE(slot.IsSet());
    EXPECT_THROW(slot.Invoke(1), std::logic_error);
}

TEST(LuCBFunc, SlotsOwnAClone)
{
    Counter counter;
    LuCallbackSlot<int, int> slot;
    {
        LuCBFunc1<Counter, int, int> add(&counter, &Counter::Add);
        slot.Set(&add);
    } // the original is gone; the slot keeps its own copy
    EXPECT_EQ(slot(4), 4);

    // Copying a slot copies its callback; both still point at one counter, which is why copy(1)
    // gives 4 + 1 = 5.
    LuCallbackSlot<int, int> copy = slot;
    EXPECT_EQ(copy(1), 5);
    slot.Set(nullptr);
    EXPECT_FALSE(slot.IsSet());
    EXPECT_TRUE(copy.IsSet());

    int calls = 0;
    // A callback made from a lambda has no owner object.
    auto lambda = LuMakeCallback<void>([&calls] { ++calls; });
    LuCallbackSlot<void> voidSlot;
    voidSlot.Set(lambda);
    voidSlot();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lambda.Owner(), nullptr);
}
