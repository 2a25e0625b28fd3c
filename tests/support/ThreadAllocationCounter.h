#pragma once

// Counts heap allocations made through operator new by the calling thread, so that
// background threads (timers, message posting) cannot disturb a measurement.
namespace testsupport
{
long long allocationsOnThisThread() noexcept;
} // namespace testsupport
