/*
 * Sends the replaced global operator new forms through Note, which counts a request and passes its
 * size to the observer, and then to malloc. The switch, the total and the observer are shared by
 * the whole process, while the guard against re-entry belongs to each thread. A request is counted
 * before malloc runs, so a failed one counts too.
 */
#include "support/AllocCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_count{0};
void (*g_observer)(size_t) = nullptr;
thread_local bool t_inObserver = false;

// An observer that allocates comes back here through operator new; the thread's flag makes that
// nested call return at once, which also stops endless recursion.
void Note(size_t size) {
    if (!g_counting.load(std::memory_order_relaxed) || t_inObserver) return;
    g_count.fetch_add(1, std::memory_order_relaxed);
    if (void (*observer)(size_t) = g_observer) {
        t_inObserver = true;
        observer(size);
        t_inObserver = false;
    }
}

void* Allocate(size_t size) {
    Note(size);
    // malloc(0) may return null, which would read as exhausted memory and throw, so a zero size
    // asks for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void AllocCounter_SetCounting(bool on) { g_counting.store(on, std::memory_order_relaxed); }
bool AllocCounter_Counting() { return g_counting.load(std::memory_order_relaxed); }
long AllocCounter_Count() { return g_count.load(std::memory_order_relaxed); }
void AllocCounter_Reset() { g_count.store(0, std::memory_order_relaxed); }
void AllocCounter_SetObserver(void (*observer)(size_t size)) { g_observer = observer; }

// g++ 12 mistakes the malloc/free pair of a replaced operator for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    Note(size);
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    Note(size);
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
