#pragma once

// Counts calls into the C allocator (malloc, calloc, realloc and the aligned forms) made by the
// calling thread, from any library: a plug-in loaded at run time binds these names to the
// program's definitions. operator new ends in malloc, so its allocations are counted as well.
// Link HeapCallCounter.cpp into one test executable only: it replaces the allocator's entry points.
namespace hostsupport
{
long long heapCallsOnThisThread() noexcept;

// Picks the shared library holding this address (nullptr: none). From then on this thread also
// counts the allocations whose call stack passes through that library, which tells a plug-in's
// allocations from its host's.
void watchLibraryOf (const void* addressInLibrary) noexcept;
long long heapCallsThroughWatchedLibraryOnThisThread() noexcept;

// Writes the call stacks of allocations through the watched library to stderr: from the next
// one on, it passes over the first `skipped` and prints at most `printed` in all.
void traceWatchedHeapCalls (int skipped, int printed) noexcept;
} // namespace hostsupport
