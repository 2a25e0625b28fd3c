// Replacement of the global allocation operators that counts every allocation.
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Relaxed order suffices: the counter only counts and guards no other data.
std::atomic<long long> gAllocations { 0 };

// A zero size asks malloc for one byte, since malloc(0) may return NULL, which the throwing
// operator new would report as bad_alloc.
void* allocate (std::size_t size)
{
    gAllocations.fetch_add (1, std::memory_order_relaxed);
    return std::malloc (size == 0 ? 1 : size);
}

// Counted before the attempt, so a failed aligned allocation is still counted. posix_memalign
// needs an alignment that is a power of two and a multiple of sizeof(void*), so smaller alignments
// are raised to it.
void* allocateAligned (std::size_t size, std::size_t alignment)
{
    gAllocations.fetch_add (1, std::memory_order_relaxed);
    if (alignment < sizeof (void*))
        alignment = sizeof (void*);
    void* p = nullptr;
    if (posix_memalign (&p, alignment, size == 0 ? 1 : size) != 0)
        return nullptr;
    return p;
}
} // namespace

namespace orv::test
{
// Tests compare this before and after a piece of code to learn how many allocations it made;
// deallocations are not counted.
long long allocationCount() noexcept { return gAllocations.load (std::memory_order_relaxed); }
} // namespace orv::test

// Throwing forms turn a NULL from the helpers into std::bad_alloc; the nothrow forms return it.
void* operator new (std::size_t size)
{
    if (void* p = allocate (size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size)
{
    if (void* p = allocate (size))
        return p;
    throw std::bad_alloc();
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t al)
{
    if (void* p = allocateAligned (size, static_cast<std::size_t> (al)))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size, std::align_val_t al)
{
    if (void* p = allocateAligned (size, static_cast<std::size_t> (al)))
        return p;
    throw std::bad_alloc();
}
void* operator new (std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, static_cast<std::size_t> (al));
}
void* operator new[] (std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, static_cast<std::size_t> (al));
}

// Every form frees with std::free, since every new here got its memory from malloc or
// posix_memalign; the size and alignment arguments go unused.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
