#include "core/RowProducts.h"

#include "core/Parallel.h"

#include <algorithm>
#include <cstring>

namespace ardeno {

namespace {

// Two doubles, one SSE2 register: the four partial sums of a product are two of these.
typedef double Pair __attribute__((vector_size(16)));

Pair load(const double* p)
{
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// R rows times V vectors at once: every row element is loaded once for all V vectors and
// every vector element once for all R rows. Product (r, v) keeps partial sums l = 0..3 over
// the elements i with i % 4 == l (the last n % 4 elements go to sums 0, 1, 2 in turn), in
// lo (sums 0, 1) and hi (sums 2, 3), and ends as (s0 + s1) + (s2 + s3).
template <int R, int V>
void block(const double* const* rows, const double* offsets, const double* const* vectors, std::size_t n, double* out,
           std::size_t outStride)
{
    Pair lo[R][V] = {}, hi[R][V] = {};
    const std::size_t n4 = n & ~std::size_t{3};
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
            double s[4] = {lo[r][v][0], lo[r][v][1], hi[r][v][0], hi[r][v][1]};
            for (std::size_t i = n4; i < n; ++i)
                s[i - n4] += (rows[r][i] - offsets[r]) * vectors[v][i];
            out[static_cast<std::size_t>(r) * outStride + static_cast<std::size_t>(v)] = (s[0] + s[1]) + (s[2] + s[3]);
        }
}

// Rows [begin, end) times the vectors [v, v + V): blocks small enough for the registers.
template <int R, int V>
void rowsTimes(const double* rows, std::size_t stride, const double* offsets, const double* const* vectors,
               std::size_t n, std::size_t begin, std::size_t end, double* out, std::size_t k)
{
    std::size_t r = begin;
    for (; r + R <= end; r += R) {
        const double* block_[R];
        for (int j = 0; j < R; ++j)
            block_[j] = rows + (r + static_cast<std::size_t>(j)) * stride;
        block<R, V>(block_, offsets + r, vectors, n, out + r * k, k);
    }
    for (; r < end; ++r) {
        const double* one = rows + r * stride;
        block<1, V>(&one, offsets + r, vectors, n, out + r * k, k);
    }
}

} // namespace

double dotProduct(const double* row, double offset, const double* v, std::size_t n)
{
    double out = 0;
    block<1, 1>(&row, &offset, &v, n, &out, 1);
    return out;
}

void rowProducts(const double* rows, std::size_t stride, std::span<const double> offsets,
                 std::span<const double* const> vectors, std::size_t n, double* out)
{
    const std::size_t rowCount = offsets.size();
    const std::size_t k = vectors.size();
    if (k == 0)
        return;
    // Parts of at least about 4 MB of rows.
    const std::size_t grain = std::max<std::size_t>(16, (std::size_t{1} << 19) / std::max<std::size_t>(n, 1));
    parallelFor(rowCount, grain, [&](std::size_t begin, std::size_t end) {
        // Four vectors per pass over the rows, then two, then one.
        std::size_t v = 0;
        for (; v + 4 <= k; v += 4)
            rowsTimes<1, 4>(rows, stride, offsets.data(), vectors.data() + v, n, begin, end, out + v, k);
        for (; v + 2 <= k; v += 2)
            rowsTimes<2, 2>(rows, stride, offsets.data(), vectors.data() + v, n, begin, end, out + v, k);
        for (; v < k; ++v)
            rowsTimes<4, 1>(rows, stride, offsets.data(), vectors.data() + v, n, begin, end, out + v, k);
    });
}

} // namespace ardeno
