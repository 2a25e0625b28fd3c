#pragma once

namespace orv
{
// clang-format off
// Reverb-time nodes in seconds. The "Reverb Time" control maps each of the 64 segments
// between neighbours to 1/64 of its travel; the decay design uses the same table.
inline constexpr int kRtmNodeCount = 65;
inline constexpr float kRtmNodes[kRtmNodeCount] = {
    0.15f,  0.225f, 0.275f, 0.315f, 0.345f, 0.375f, 0.405f, 0.425f, 0.455f, 0.485f,
    0.515f, 0.535f, 0.565f, 0.595f, 0.625f, 0.655f, 0.685f, 0.715f, 0.745f, 0.775f,
    0.815f, 0.845f, 0.885f, 0.925f, 0.955f, 1.005f, 1.045f, 1.085f, 1.135f, 1.185f,
    1.235f, 1.295f, 1.345f, 1.415f, 1.475f, 1.545f, 1.615f, 1.695f, 1.785f, 1.875f,
    1.975f, 2.075f, 2.195f, 2.315f, 2.455f, 2.605f, 2.765f, 2.955f, 3.155f, 3.385f,
    3.645f, 3.945f, 4.285f, 4.685f, 5.165f, 5.725f, 6.415f, 7.285f, 8.395f, 9.875f,
    11.955f, 15.065f, 20.245f, 30.615f, 61.715f,
};
} // namespace orv
