// Replacement of the global allocation operators that counts allocations per thread.
#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
// One counter per thread, so a thread's count grows only with its own allocations.
thread_local long long allocationsHere = 0;

// Every operator new overload comes through here, so each call counts once, even one that then
// fails. A size of 0 becomes 1 so that a zero-byte new still gets its own pointer. An alignment of
// 0 (the default) or one no larger than max_align_t goes to malloc; larger ones go to
// posix_memalign, which yields nullptr on failure.
void* allocate (std::size_t size, std::size_t alignment = 0)
{
    ++allocationsHere;
    if (size == 0)
        size = 1;
    if (alignment <= alignof (std::max_align_t))
        return std::malloc (size);
    void* p = nullptr;
    return posix_memalign (&p, alignment, size) == 0 ? p : nullptr;
}

// Throwing forms turn a null result into std::bad_alloc.
void* allocateOrThrow (std::size_t size, std::size_t alignment = 0)
{
    if (void* p = allocate (size, alignment))
        return p;
    throw std::bad_alloc();
}

// Turns the align_val_t enum into its byte count for posix_memalign.
std::size_t bytes (std::align_val_t a) { return static_cast<std::size_t> (a); }
} // namespace

// Returns the calling thread's running total, which is never reset.
long long testsupport::allocationsOnThisThread() noexcept
{
    return allocationsHere;
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateOrThrow (size, bytes (a)); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateOrThrow (size, bytes (a)); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, bytes (a)); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, bytes (a)); }
// Memory from both malloc and posix_memalign is released with free, so every delete overload,
// whether sized, aligned or nothrow, ends in std::free.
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
