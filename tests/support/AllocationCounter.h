#pragma once

// Counts heap allocations made through operator new by the calling thread, so that
// background threads (timers, message posting) cannot disturb a measurement.
// Link AllocationCounter.cpp into a test executable: it replaces the global allocation operators.
namespace testsupport
{
long long allocationsOnThisThread() noexcept;
} // namespace testsupport
