#include "core/RowProducts.h"

#include "core/Parallel.h"

#include <algorithm>
#include <cstring>

namespace ardeno {

namespace {

// Two doubles, one SSE2 register: the four partial sums of a product are two of these.
typedef double Pair __attribute__((vector_size(16)));
// Four doubles, one AVX register: the four partial sums of a product in one.
typedef double Quad __attribute__((vector_size(32)));

[[gnu::always_inline]] inline Pair load(const double* p)
{
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// R rows times V vectors at once: every row element is loaded once for all V vectors and
// every vector element once for all R rows. Product (r, v) keeps partial sums l = 0..3 over
// the elements i with i % 4 == l (the last n % 4 elements go to sums 0, 1, 2 in turn), and
// ends as (s0 + s1) + (s2 + s3). With Wide the four sums are the lanes of one register, else
// two registers of two (sums 0, 1 and sums 2, 3): each lane does the same operations in the
// same order either way, so both give the same bits.
template <bool Wide, int R, int V>
[[gnu::always_inline]] inline void block(const double* const* rows, const double* offsets, const double* const* vectors,
                                         std::size_t n, double* out, std::size_t outStride)
{
    double sums[R][V][4];
    const std::size_t n4 = n & ~std::size_t{3};
    if constexpr (Wide) {
        Quad acc[R][V] = {};
        for (std::size_t i = 0; i < n4; i += 4)
            for (int r = 0; r < R; ++r) {
                // Loaded in place: a function returning an AVX value would change with the target.
                const Quad off = {offsets[r], offsets[r], offsets[r], offsets[r]};
                Quad d;
                std::memcpy(&d, rows[r] + i, sizeof d);
                d -= off;
                for (int v = 0; v < V; ++v) {
                    Quad w;
                    std::memcpy(&w, vectors[v] + i, sizeof w);
                    acc[r][v] += d * w;
                }
            }
        for (int r = 0; r < R; ++r)
            for (int v = 0; v < V; ++v)
                for (int l = 0; l < 4; ++l)
                    sums[r][v][l] = acc[r][v][l];
    } else {
        Pair lo[R][V] = {}, hi[R][V] = {};
        for (std::size_t i = 0; i < n4; i += 4)
            for (int r = 0; r < R; ++r) {
                const Pair off = {offsets[r], offsets[r]};
                const Pair d0 = load(rows[r] + i) - off, d1 = load(rows[r] + i + 2) - off;
                for (int v = 0; v < V; ++v) {
                    lo[r][v] += d0 * load(vectors[v] + i);
                    hi[r][v] += d1 * load(vectors[v] + i + 2);
                }
            }
        for (int r = 0; r < R; ++r)
            for (int v = 0; v < V; ++v) {
                sums[r][v][0] = lo[r][v][0];
                sums[r][v][1] = lo[r][v][1];
                sums[r][v][2] = hi[r][v][0];
                sums[r][v][3] = hi[r][v][1];
            }
    }
    for (int r = 0; r < R; ++r)
        for (int v = 0; v < V; ++v) {
            double* s = sums[r][v];
            for (std::size_t i = n4; i < n; ++i)
                s[i - n4] += (rows[r][i] - offsets[r]) * vectors[v][i];
            out[static_cast<std::size_t>(r) * outStride + static_cast<std::size_t>(v)] = (s[0] + s[1]) + (s[2] + s[3]);
        }
}

// Rows [begin, end) times the vectors [v, v + V): blocks small enough for the registers.
template <bool Wide, int R, int V>
[[gnu::always_inline]] inline void rowsTimes(const double* rows, std::size_t stride, const double* offsets,
                                             const double* const* vectors, std::size_t n, std::size_t begin,
                                             std::size_t end, double* out, std::size_t k)
{
    std::size_t r = begin;
    for (; r + R <= end; r += R) {
        const double* block_[R];
        for (int j = 0; j < R; ++j)
            block_[j] = rows + (r + static_cast<std::size_t>(j)) * stride;
        block<Wide, R, V>(block_, offsets + r, vectors, n, out + r * k, k);
    }
    for (; r < end; ++r) {
        const double* one = rows + r * stride;
        block<Wide, 1, V>(&one, offsets + r, vectors, n, out + r * k, k);
    }
}

// Rows [begin, end) times all k vectors: four vectors per pass over the rows, then two, then one.
template <bool Wide>
[[gnu::always_inline]] inline void rowsTimesAll(const double* rows, std::size_t stride, const double* offsets,
                                                const double* const* vectors, std::size_t k, std::size_t n,
                                                std::size_t begin, std::size_t end, double* out)
{
    std::size_t v = 0;
    for (; v + 4 <= k; v += 4)
        rowsTimes<Wide, 1, 4>(rows, stride, offsets, vectors + v, n, begin, end, out + v, k);
    for (; v + 2 <= k; v += 2)
        rowsTimes<Wide, 2, 2>(rows, stride, offsets, vectors + v, n, begin, end, out + v, k);
    for (; v < k; ++v)
        rowsTimes<Wide, 4, 1>(rows, stride, offsets, vectors + v, n, begin, end, out + v, k);
}

using RowsKernel = void (*)(const double*, std::size_t, const double*, const double* const*, std::size_t, std::size_t,
                            std::size_t, std::size_t, double*);

void rowsSse2(const double* rows, std::size_t stride, const double* offsets, const double* const* vectors,
              std::size_t k, std::size_t n, std::size_t begin, std::size_t end, double* out)
{
    rowsTimesAll<false>(rows, stride, offsets, vectors, k, n, begin, end, out);
}

#if defined(__x86_64__) || defined(__i386__)
#define ARDENO_ROWS_AVX2 1
// AVX2 without FMA: a fused multiply-add would round once where the other kernel rounds twice.
__attribute__((target("avx2"))) void rowsAvx2(const double* rows, std::size_t stride, const double* offsets,
                                              const double* const* vectors, std::size_t k, std::size_t n,
                                              std::size_t begin, std::size_t end, double* out)
{
    rowsTimesAll<true>(rows, stride, offsets, vectors, k, n, begin, end, out);
}
#endif

RowsKernel kernelOf(RowProductKernel kernel)
{
#ifdef ARDENO_ROWS_AVX2
    if (kernel == RowProductKernel::Avx2)
        return rowsAvx2;
#endif
    (void)kernel;
    return rowsSse2;
}

RowProductKernel fastestKernel()
{
    static const RowProductKernel best = [] {
        const std::vector<RowProductKernel> all = rowProductKernels();
        return all.back();
    }();
    return best;
}

} // namespace

std::vector<RowProductKernel> rowProductKernels()
{
    std::vector<RowProductKernel> kernels{RowProductKernel::Sse2};
#ifdef ARDENO_ROWS_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        kernels.push_back(RowProductKernel::Avx2);
#endif
    return kernels;
}

double dotProduct(const double* row, double offset, const double* v, std::size_t n)
{
    double out = 0;
    kernelOf(fastestKernel())(row, n, &offset, &v, 1, n, 0, 1, &out);
    return out;
}

void rowProducts(const double* rows, std::size_t stride, std::span<const double> offsets,
                 std::span<const double* const> vectors, std::size_t n, double* out)
{
    rowProducts(rows, stride, offsets, vectors, n, out, fastestKernel());
}

void rowProducts(const double* rows, std::size_t stride, std::span<const double> offsets,
                 std::span<const double* const> vectors, std::size_t n, double* out, RowProductKernel kernel)
{
    const std::size_t rowCount = offsets.size();
    const std::size_t k = vectors.size();
    if (k == 0)
        return;
    const RowsKernel run = kernelOf(kernel);
    // Parts of at least about 4 MB of rows.
    const std::size_t grain = std::max<std::size_t>(16, (std::size_t{1} << 19) / std::max<std::size_t>(n, 1));
    parallelFor(rowCount, grain, [&](std::size_t begin, std::size_t end) {
        run(rows, stride, offsets.data(), vectors.data(), k, n, begin, end, out);
    });
}

} // namespace ardeno
