#include "DroppedErrors.h"

#include "WellFormedUtf8.h"

#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <thread>

namespace
{
// The newest message under a sequence lock: a writer makes the sequence odd,
// writes, and makes it even again; a reader copies between two equal even
// readings. A writer that finds another one writing keeps its count only.
constexpr size_t messageCapacity = 240;
std::atomic<uint64_t> errorCount{0};
std::atomic<uint32_t> sequence{0};
std::array<std::atomic<char>, messageCapacity> message{};

void append(size_t& length, const char* text)
{
    for (; text != nullptr && *text != '\0' && length < messageCapacity; ++text)
        message[length++].store(*text, std::memory_order_relaxed);
}
} // namespace

namespace DroppedErrors
{
void record(const char* place, const char* text) noexcept
{
    errorCount.fetch_add(1, std::memory_order_relaxed);
    uint32_t even = sequence.load(std::memory_order_relaxed);
    if ((even & 1u) != 0 || !sequence.compare_exchange_strong(even, even + 1, std::memory_order_acquire))
        return;
    size_t length = 0;
    append(length, place);
    if (text != nullptr)
    {
        append(length, ": ");
        append(length, text);
    }
    if (length < messageCapacity)
        message[length].store('\0', std::memory_order_relaxed);
    sequence.store(even + 2, std::memory_order_release);
}

void recordCurrentException(const char* place) noexcept
{
    try
    {
        throw;
    }
    catch (const std::exception& e)
    {
        record(place, e.what());
    }
    catch (...)
    {
        record(place, "unknown exception");
    }
}

uint64_t count() noexcept { return errorCount.load(std::memory_order_relaxed); }

std::string lastMessage()
{
    std::array<char, messageCapacity> copy{};
    for (;;)
    {
        const uint32_t before = sequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0)
        {
            std::this_thread::yield(); // a writer is between its two steps
            continue;
        }
        size_t length = 0;
        while (length < messageCapacity && (copy[length] = message[length].load(std::memory_order_relaxed)) != '\0')
            ++length;
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence.load(std::memory_order_relaxed) != before)
            continue;
        std::string text(copy.data(), length);
        while (!text.empty() && !isWellFormedUtf8(text.data(), text.size()))
            text.pop_back();
        return text;
    }
}
} // namespace DroppedErrors
