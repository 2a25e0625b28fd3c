// ReverbTank decay glide: a new decay design reaches a running loop by constant-ratio steps.
#include "LoopResponse.h"
#include "ReverbTank.h"

#include <algorithm>
#include <cmath>

namespace orv
{
namespace
{
// Shape values are floored here for their ratios (a bass shelf of 0 cannot be reached by ratios;
// the glide's last step sets it exactly).
constexpr float kSmallestShapeValue = 1.0e-6f;

float glideStepRatio (float from, float to, int steps) noexcept
{
    const double a = std::max (from, kSmallestShapeValue), b = std::max (to, kSmallestShapeValue);
    return static_cast<float> (std::pow (b / a, 1.0 / steps));
}
} // namespace

ReverbTank::LoopCoefficients ReverbTank::loopCoefficients() const noexcept
{
    return { loopGain, loopTrim, dampCoef, bassA0, bassA1, bassB1, highA0, highA1, highB1 };
}

void ReverbTank::setLoopCoefficients (const LoopCoefficients& c) noexcept
{
    loopGain = c.loopGain;
    loopTrim = c.loopTrim;
    dampCoef = c.dampCoef;
    bassA0 = c.bassA0;
    bassA1 = c.bassA1;
    bassB1 = c.bassB1;
    highA0 = c.highA0;
    highA1 = c.highA1;
    highB1 = c.highB1;
}

void ReverbTank::startDecayGlide (const LoopCoefficients& from, const DecayShape& fromShape) noexcept
{
    glideTarget = loopCoefficients();
    setLoopCoefficients (from);
    glideShape = fromShape;
    const DecayShape& to = designedShape;
    const float* const a[6] = { &fromShape.loopGain, &fromShape.loopTrim, &fromShape.dampCoef,
                                &fromShape.bassShelf, &fromShape.bassTan, &fromShape.highShelf };
    const float* const b[6] = { &to.loopGain, &to.loopTrim, &to.dampCoef, &to.bassShelf, &to.bassTan, &to.highShelf };
    for (int i = 0; i < 6; ++i)
        glideRatio[i] = glideStepRatio (*a[i], *b[i], glideSteps);
    const auto high = loop::HighShelf::at2500 (sampleRate);
    glideHighTan = high.t2;
    glideHighNorm = high.p2;
    glideStepsLeft = glideSteps;
}

void ReverbTank::stepDecayGlide() noexcept
{
    if (glideStepsLeft <= 0)
        return;
    if (--glideStepsLeft == 0)
    {
        setLoopCoefficients (glideTarget);
        glideShape = designedShape;
        return;
    }
    DecayShape& s = glideShape;
    float* const value[6] = { &s.loopGain, &s.loopTrim, &s.dampCoef, &s.bassShelf, &s.bassTan, &s.highShelf };
    for (int i = 0; i < 6; ++i)
        *value[i] = std::max (*value[i], kSmallestShapeValue) * glideRatio[i];

    // The same stage forms as the design (two bass shelf stages at the crossover, a high shelf at
    // 2.5 kHz), made from the shape's present point.
    loopGain = s.loopGain;
    loopTrim = s.loopTrim;
    dampCoef = s.dampCoef;
    const float p = 1.0f / (1.0f + s.bassTan);
    bassB1 = (s.bassTan - 1.0f) * p;
    bassA0 = p * (s.bassTan * s.bassShelf + 1.0f);
    bassA1 = p * (s.bassTan * s.bassShelf - 1.0f);
    const double h = s.highShelf;
    highB1 = static_cast<float> ((glideHighTan - 1.0) * glideHighNorm);
    highA0 = static_cast<float> ((h + glideHighTan) * glideHighNorm);
    highA1 = static_cast<float> ((glideHighTan - h) * glideHighNorm);
}
} // namespace orv
