#pragma once

// Counts heap allocations made through the global operator new of the test binary.
// Link AllocationCounter.cpp into a test executable to replace the global operators.
namespace orv::test
{
long long allocationCount() noexcept;
} // namespace orv::test
