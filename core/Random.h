#pragma once
// The program's one random source: replacement noise of the spike and scatter removal and
// anything else that needs random numbers. A 64-bit Mersenne twister seeded from the clock
// at start; tests seed it for repeatable values.

#include <cstdint>

namespace ardeno {

// A normally distributed number by Marsaglia's polar method.
double RandomNormal(double mean, double stdDev);
// A uniformly distributed number in [0, 1).
double RandomUniform();
void SeedRandom(std::uint64_t seed);

} // namespace ardeno
