#pragma once

#include <QRandomGenerator>

// The random choices of the progress window and its banner come from one source, so that a test
// can seed it and get the same window every time.
class RandomSource
{
public:
    // Seeded from the system's entropy.
    RandomSource() : generator(QRandomGenerator::securelySeeded()) {}
    explicit RandomSource(quint32 seed) : generator(seed) {}

    // A uniform integer 0..2147483647.
    int next31() { return static_cast<int>(generator.generate() & 0x7FFFFFFFu); }

    // A uniform integer 0..count-1; 0 when count is not positive.
    int below(int count) { return count > 0 ? static_cast<int>(generator.bounded(static_cast<quint32>(count))) : 0; }

    // True with probability p: always for p >= 1, never for p <= 0. Otherwise a draw of 0..2^31-1
    // scaled to 0..1 in single precision must exceed 1 - p.
    bool chance(double p)
    {
        if (p >= 1.0)
            return true;
        if (p <= 0.0)
            return false;
        const float drawn = static_cast<float>(next31()) * (1.0f / 2147483648.0f);
        return drawn > static_cast<float>(1.0 - p);
    }

private:
    QRandomGenerator generator;
};
