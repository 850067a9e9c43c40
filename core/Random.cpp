#include "core/Random.h"

#include <chrono>
#include <cmath>
#include <random>

namespace ardeno {

namespace {
struct Source {
    std::mt19937_64 engine{static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    // The polar method makes two numbers at a time; the second waits here.
    bool haveSpare = false;
    double spare = 0;
};

Source& source()
{
    static Source s;
    return s;
}
} // namespace

double RandomUniform()
{
    // 53 random bits: exactly representable and below 1.
    return static_cast<double>(source().engine() >> 11) * 0x1.0p-53;
}

double RandomNormal(double mean, double stdDev)
{
    Source& s = source();
    if (s.haveSpare) {
        s.haveSpare = false;
        return mean + stdDev * s.spare;
    }
    double u = 0, v = 0, q = 0;
    do {
        u = 2 * RandomUniform() - 1;
        v = 2 * RandomUniform() - 1;
        q = u * u + v * v;
    } while (q >= 1 || q == 0);
    const double f = std::sqrt(-2 * std::log(q) / q);
    s.spare = v * f;
    s.haveSpare = true;
    return mean + stdDev * u * f;
}

void SeedRandom(std::uint64_t seed)
{
    source().engine.seed(seed);
    source().haveSpare = false;
}

} // namespace ardeno
