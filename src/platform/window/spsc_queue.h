// A queue between two threads: one pushes, the other peeks and pops, with no
// lock and no allocation, so that the audio callback never waits on the
// program thread.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

// A ring of fixed size (a power of two). push fails when the ring is full;
// peek gives the oldest item or nullptr, pop drops it.
template <class T, std::size_t capacity> class SpscQueue {
    static_assert((capacity & (capacity - 1)) == 0);

public:
    bool push(const T& item)
    {
        const std::size_t tail = pushed.load(std::memory_order_relaxed);
        if (tail - popped.load(std::memory_order_acquire) == capacity)
            return false;
        items[tail % capacity] = item;
        pushed.store(tail + 1, std::memory_order_release);
        return true;
    }
    const T* peek() const
    {
        const std::size_t head = popped.load(std::memory_order_relaxed);
        if (head == pushed.load(std::memory_order_acquire))
            return nullptr;
        return &items[head % capacity];
    }
    void pop()
    {
        popped.store(popped.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

private:
    std::array<T, capacity> items{};
    std::atomic<std::size_t> pushed{0};
    std::atomic<std::size_t> popped{0};
};
