#pragma once

#include <cstdint>

namespace programs
{
// Machine (0 "480L", 1 "224") and algorithm of a contiguous range of rows. kRowFamilies is the
// one place where the ranges are written; every rule that depends on a row's family reads it.
struct RowFamily
{
    std::int32_t firstRow;
    std::int32_t lastRow;
    std::int32_t machine;
    std::int32_t algorithm;
};

constexpr int kRowFamilyCount = 17;
extern const RowFamily kRowFamilies[kRowFamilyCount];

// Algorithms of machine 0 ("480L") that lookups single out; indices into k480Algorithms.
constexpr std::int32_t k480Plates = 1;
constexpr std::int32_t k480Rooms = 4;
constexpr std::int32_t k480RandomSpaces = 6;
constexpr std::int32_t k480WildSpaces = 7;
constexpr std::int32_t k480PostAmbience = 8;
constexpr std::int32_t k480Effects = 9;
} // namespace programs
