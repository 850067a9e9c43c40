#include "core/RowProducts.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

using namespace ardeno;

namespace {

// The fixed order written out plainly: four partial sums over every fourth element, the last
// n % 4 elements added to sums 0, 1, 2, then (s0 + s1) + (s2 + s3).
double plainProduct(const double* row, double offset, const double* v, std::size_t n)
{
    double s[4] = {0, 0, 0, 0};
    const std::size_t n4 = n & ~std::size_t{3};
    for (std::size_t i = 0; i < n4; ++i)
        s[i % 4] += (row[i] - offset) * v[i];
    for (std::size_t i = n4; i < n; ++i)
        s[i - n4] += (row[i] - offset) * v[i];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

} // namespace

// Every kernel the processor runs gives the bits of the plain sum, for every row count, length
// and number of vectors the blocks of the kernels split differently.
TEST(RowProducts, EveryKernelGivesTheBitsOfThePlainSum)
{
    const std::vector<RowProductKernel> kernels = rowProductKernels();
    ASSERT_FALSE(kernels.empty());
    EXPECT_EQ(kernels.front(), RowProductKernel::Sse2);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-3, 5);
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{7},
                                std::size_t{64}, std::size_t{2049}}) {
        for (const std::size_t rowCount : {std::size_t{1}, std::size_t{5}, std::size_t{37}}) {
            const std::size_t stride = n + 3; // rows apart in memory, as in the database's block
            std::vector<double> rows(rowCount * stride), offsets(rowCount);
            for (double& x : rows)
                x = value(random) * 1e3;
            for (double& x : offsets)
                x = value(random);
            std::vector<std::vector<double>> vectors(7, std::vector<double>(n));
            for (auto& v : vectors)
                for (double& x : v)
                    x = value(random) / 7;
            for (std::size_t k = 1; k <= vectors.size(); ++k) {
                SCOPED_TRACE(testing::Message() << n << " values, " << rowCount << " rows, " << k << " vectors");
                std::vector<const double*> vs;
                for (std::size_t j = 0; j < k; ++j)
                    vs.push_back(vectors[j].data());
                for (const RowProductKernel kernel : kernels) {
                    std::vector<double> out(rowCount * k, -1);
                    rowProducts(rows.data(), stride, offsets, vs, n, out.data(), kernel);
                    for (std::size_t r = 0; r < rowCount; ++r)
                        for (std::size_t j = 0; j < k; ++j) {
                            const double plain = plainProduct(rows.data() + r * stride, offsets[r], vs[j], n);
                            ASSERT_EQ(std::bit_cast<std::uint64_t>(out[r * k + j]), std::bit_cast<std::uint64_t>(plain))
                                << "kernel " << static_cast<int>(kernel) << ", row " << r << ", vector " << j;
                        }
                }
                const double one = dotProduct(rows.data(), offsets[0], vs[0], n);
                EXPECT_EQ(std::bit_cast<std::uint64_t>(one),
                          std::bit_cast<std::uint64_t>(plainProduct(rows.data(), offsets[0], vs[0], n)));
            }
        }
    }
    if (kernels.size() < 2)
        GTEST_SKIP() << "this processor runs only the SSE2 kernel";
}
