// Replaces the C allocator's entry points with counting ones that forward to glibc's own.
#include "HeapCallCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>

// glibc exports these internal entry points, so the replacements below forward to them instead of
// calling malloc and friends, which would now resolve back to this file's own definitions and
// recurse.
extern "C"
{
// glibc's allocator under its internal names (exported, not declared in its headers).
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
}

namespace
{
constexpr int kMaxFrames = 64;

// Thread-local, so each thread sees only its own calls and no locking is needed inside the
// allocator.
thread_local long long heapCallsHere = 0;
thread_local long long watchedHeapCallsHere = 0;
thread_local const void* watchedLibrary = nullptr;
// Set while a stack is examined: backtrace() may allocate, and that must not recurse.
thread_local bool examining = false;
thread_local int traceSkipped = 0;
thread_local int tracePrinted = 0;

// Returns true if any frame lies in the shared object whose load base is `library`; frames that
// dladdr cannot resolve are passed over.
bool passesThrough (const void* library, void* const* frames, int depth) noexcept
{
    for (int i = 0; i < depth; ++i)
        if (Dl_info info {}; dladdr (frames[i], &info) != 0 && info.dli_fbase == library)
            return true;
    return false;
}

void countHeapCall() noexcept
{
    ++heapCallsHere;
    // The plain count always rises; only the stack check is skipped while unwatched or while an
    // earlier check is still running.
    if (watchedLibrary == nullptr || examining)
        return;
    examining = true;
    void* frames[kMaxFrames];
    const int depth = backtrace (frames, kMaxFrames);
    if (passesThrough (watchedLibrary, frames, depth))
    {
        ++watchedHeapCallsHere;
        // Skipping is used up before printing: with skipped 1 and printed 1, the first watched
        // allocation passes silently, the second is printed, and later ones are only counted.
        if (traceSkipped > 0)
            --traceSkipped;
        else if (tracePrinted > 0)
        {
            --tracePrinted;
            static const char heading[] = "allocation through the watched library, made at:\n";
            // write and backtrace_symbols_fd send text straight to the descriptor, unlike
            // backtrace_symbols, which builds a malloc'd array.
            [[maybe_unused]] const auto written = write (STDERR_FILENO, heading, sizeof (heading) - 1);
            backtrace_symbols_fd (frames, depth, STDERR_FILENO);
        }
    }
    examining = false;
}

bool isPowerOfTwoMultipleOfPointer (std::size_t alignment) noexcept
{
    // With 8-byte pointers, 16 passes, 24 fails the power-of-two test (24 & 23 is 16) and 4 fails
    // the multiple test.
    return alignment % sizeof (void*) == 0 && (alignment & (alignment - 1)) == 0;
}
} // namespace

long long hostsupport::heapCallsOnThisThread() noexcept
{
    return heapCallsHere;
}

void hostsupport::watchLibraryOf (const void* addressInLibrary) noexcept
{
    // Cleared first, so an unresolvable address leaves watching off rather than pointing at the
    // previous library.
    watchedLibrary = nullptr;
    Dl_info info {};
    if (addressInLibrary == nullptr || dladdr (addressInLibrary, &info) == 0)
        return;
    // The first backtrace() loads the unwinder, allocating: done here, not inside a measurement.
    void* frames[kMaxFrames];
    backtrace (frames, kMaxFrames);
    watchedLibrary = info.dli_fbase;
}

long long hostsupport::heapCallsThroughWatchedLibraryOnThisThread() noexcept
{
    return watchedHeapCallsHere;
}

void hostsupport::traceWatchedHeapCalls (int skipped, int printed) noexcept
{
    // These budgets stay in force until the next call.
    traceSkipped = skipped;
    tracePrinted = printed;
}

extern "C" void* malloc (std::size_t size) noexcept
{
    countHeapCall();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size) noexcept
{
    countHeapCall();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size) noexcept
{
    countHeapCall();
    return __libc_realloc (p, size);
}

extern "C" void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    countHeapCall();
    return __libc_memalign (alignment, size);
}

extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    countHeapCall();
    return __libc_memalign (alignment, size);
}

extern "C" int posix_memalign (void** out, std::size_t alignment, std::size_t size) noexcept
{
    countHeapCall();
    // The call has already been counted, even when the alignment is rejected; failures return an
    // error code and leave *out untouched.
    if (! isPowerOfTwoMultipleOfPointer (alignment))
        return EINVAL;
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}
