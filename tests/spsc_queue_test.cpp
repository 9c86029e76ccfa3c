// The audio queue between the program thread and the audio callback: a
// producer and a consumer on two threads, built with ThreadSanitizer, which
// reports any data race between them. Every item arrives once, in order,
// also while the ring is full and the producer has to try again.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "platform/window/spsc_queue.h"

namespace {

struct Item {
    std::uint64_t number = 0;
    std::uint64_t check = 0;  // written with the number, so a torn item shows
};

}  // namespace

TEST(SpscQueue, EveryItemArrivesOnceInOrderAcrossTwoThreads)
{
    constexpr std::uint64_t count = 200'000;
    static SpscQueue<Item, 64> queue;  // small, so that it is often full
    std::uint64_t fullPushes = 0;
    std::thread producer([&] {
        for (std::uint64_t n = 0; n < count; ++n)
            while (!queue.push({n, ~n}))
                ++fullPushes, std::this_thread::yield();
    });
    std::uint64_t expected = 0, faults = 0;
    while (expected < count) {
        const Item* item = queue.peek();
        if (!item) {
            std::this_thread::yield();
            continue;
        }
        if (item->number != expected || item->check != ~expected)
            ++faults;
        queue.pop();
        ++expected;
    }
    producer.join();
    EXPECT_EQ(faults, 0u);
    EXPECT_EQ(queue.peek(), nullptr);
    EXPECT_GT(fullPushes, 0u);  // the full ring was met
}
