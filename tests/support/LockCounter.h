#pragma once

// Counts mutex locks taken by the calling thread (pthread_mutex_lock and pthread_mutex_trylock,
// which every JUCE CriticalSection and std::mutex on Linux goes through). Link LockCounter.cpp
// into a test executable: it interposes those two functions.
namespace testsupport
{
long long locksOnThisThread() noexcept;
} // namespace testsupport
