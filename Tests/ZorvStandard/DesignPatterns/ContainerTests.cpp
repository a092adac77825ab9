/*
 * Tests byte swapping, a ring buffer, an option parser and the swapping of linked-list nodes. The
 * ring buffer is run through random steps beside a plain string that models the queued bytes. The
 * other parts are checked with small fixed inputs, the byte swaps already at compile time.
 */
#include "ZorvStandard/DesignPatterns/ByteSwap.h"
#include "ZorvStandard/DesignPatterns/CircularBuffer.h"
#include "ZorvStandard/DesignPatterns/OptionTable.h"
#include "ZorvStandard/DesignPatterns/SwapListNodes.h"

#include <gtest/gtest.h>

#include <random>

namespace Zorv {
namespace {

static_assert(ByteSwap(uint8{1}) == 1 && ByteSwap(uint16{0x0102}) == 0x0201);
static_assert(ByteSwap(uint32{0x01020304}) == 0x04030201);
static_assert(ByteSwap(uint64{0x0102030405060708}) == 0x0807060504030201);

TEST(CircularBuffer, BehavesAsABoundedQueueAtAnyCapacity) {
    std::mt19937 random(1);
    CircularBuffer buffer;
    // The same buffer object is set up again for each capacity, so Init must also drop bytes left
    // from the previous round. Capacity 0 must accept and return nothing.
    for (const uint32 capacity : {8u, 0u, 1u, 13u}) {
        SCOPED_TRACE(capacity);
        std::vector<uint8> storage(capacity);
        buffer.Init(storage.data(), capacity);
        std::string queued;
        std::size_t consumed = 0; // Since the buffer was last empty.
        for (int step = 0; step < 2000; ++step) {
            // Counts reach capacity + 2, so requests beyond the free or used space are covered
            // too.
            const uint32 count = random() % (capacity + 3);
            std::string bytes(count, '\0');
            if (random() % 2) {
                std::generate(bytes.begin(), bytes.end(), std::ref(random));
                // A write that doesn't fit stores its leading part: with 6 of 8 bytes used, only 2
                // of 5 are taken.
                const std::string fitting = bytes.substr(0, capacity - queued.size());
                ASSERT_EQ(buffer.Write(bytes.data(), count), fitting.size());
                queued += fitting;
            } else {
                const std::string front = queued.substr(0, count);
                ASSERT_EQ(bytes.substr(0, buffer.Peek(bytes.data(), count)), front);
                // Wipes what Peek delivered, or a Read that copies nothing could pass on the old
                // bytes.
                bytes.assign(count, '\0');
                if (random() % 2)
                    ASSERT_EQ(buffer.Skip(count), front.size());
                else
                    ASSERT_EQ(bytes.substr(0, buffer.Read(bytes.data(), count)), front);
                queued.erase(0, count);
                // Both indexes go back to 0 whenever the buffer runs empty. With capacity 8,
                // writing 5 and reading 3 gives indexes 3 and 5; reading 2 more gives 0 and 0, not
                // 5 and 5.
                consumed = queued.empty() ? 0 : consumed + front.size();
            }
            ASSERT_EQ(buffer.GetUsedSize(), queued.size());
            ASSERT_EQ(buffer.GetFreeSize(), capacity - queued.size());
            // The lower bound of 1 avoids a division by zero at capacity 0.
            ASSERT_EQ(buffer.GetReadIndex(), consumed % std::max(capacity, 1u));
            ASSERT_EQ(buffer.GetWriteIndex(), (consumed + queued.size()) % std::max(capacity, 1u));
        }
    }
}

TEST(OptionTable, ParsesWhatItCanAndKeepsFirstValues) {
    OptionTable table;
    EXPECT_TRUE(table.Parse("a:1,B:Two,c,A:3,d:"));
    // Keys and values ignore case and come back in lower case. The first "a" wins over "A:3", an
    // option without a colon has its own key as value, and both the empty "d" and the absent "e"
    // add nothing.
    EXPECT_EQ(table.Get("A") + table.Get("b") + table.Get("c") + table.Get("d") + table.Get("e"), "1twoc");
    EXPECT_TRUE(table.HasAll({"D"}));

    // The entry with two colons is dropped and makes the result false, yet "y" after it is still
    // read. Each Parse also discards the earlier options, so "a" is gone.
    EXPECT_FALSE(table.Parse("x:1:2,y:3"));
    EXPECT_FALSE(table.HasAny({"a", "x"}));
    EXPECT_EQ(table.Get("y"), "3");

    EXPECT_TRUE(table.Parse(""));
    EXPECT_TRUE(table.HasAll({""}));
}

TEST(OptionTable, MatchesKeysAndOtherTables) {
    OptionTable table;
    table.Parse("os:Linux,fast");
    EXPECT_TRUE(table.Matches({}, {}));
    EXPECT_TRUE(table.Matches({"OS", "fast"}, {"slow"}));
    EXPECT_FALSE(table.Matches({"os", "slow"}, {}));
    // The first list names keys that must be present, the second keys that must be absent. A
    // single forbidden key is enough to fail.
    EXPECT_FALSE(table.Matches({"os"}, {"slow", "FAST"}));

    for (const auto& [text, isContained] : {std::pair{"OS:LINUX", true},
                                            {"fast:fast,os:linux", true},
                                            {"os:other", false},
                                            {"fast,more:", false}}) {
        OptionTable other;
        other.Parse(text);
        EXPECT_EQ(table.Contains(other), isContained) << text;
    }
}

TEST(SwapListNodes, TradesPlacesInTheMiddleAndAtTheEnds) {
    struct Node {
        Node* prev = nullptr;
        Node* next = nullptr;
    } nodes[5];
    for (int n = 1; n < 5; ++n) {
        nodes[n - 1].next = &nodes[n];
        nodes[n].prev = &nodes[n - 1];
    }
    const auto walk = [&](const Node* node, Node* Node::*step) {
        std::string order;
        // The cap of 9 ends the walk if wrong links form a loop.
        for (; node && order.size() < 9; node = node->*step)
            order += std::to_string(node - nodes);
        return order;
    };
    EXPECT_EQ(SwapListNodes(&nodes[1], &nodes[3]), &nodes[1]);
    SwapListNodes(&nodes[4], &nodes[0]);
    // The first swap gives 0 3 2 1 4, the second trades the ends. Both directions are walked,
    // because a wrong prev link wouldn't show when following next.
    EXPECT_EQ(walk(&nodes[4], &Node::next), "43210");
    EXPECT_EQ(walk(&nodes[0], &Node::prev), "01234");
}

} // namespace
} // namespace Zorv
