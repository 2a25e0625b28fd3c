#pragma once

#include <cstdint>

// Machine (0 "480L", 1 "224") and algorithm of a contiguous range of rows.
struct RowFamily
{
    std::int32_t firstRow;
    std::int32_t lastRow;
    std::int32_t machine;
    std::int32_t algorithm;
};

constexpr int kRowFamilyCount = 17;
extern const RowFamily kRowFamilies[kRowFamilyCount];
