#pragma once
// Dot products of the rows of a matrix, each less an offset of its own (its mean, say), with
// one or several vectors: the scan of a spectral database, one row per reference. Each
// product is summed in one fixed order (four partial sums over every fourth element, then
// added pairwise), so a row gives the same bits alone (dotProduct) or among many rows and
// vectors (rowProducts), on any number of cores, with whichever kernel the processor runs.

#include <cstddef>
#include <span>
#include <vector>

namespace ardeno {

// The sum of (row[i] - offset)·v[i] over n elements.
double dotProduct(const double* row, double offset, const double* v, std::size_t n);

// out[r·k + j] = dotProduct(rows + r·stride, offsets[r], vectors[j], n) for each of the
// offsets.size() rows and each of the k vectors. Spread over the cores for large matrices.
void rowProducts(const double* rows, std::size_t stride, std::span<const double> offsets,
                 std::span<const double* const> vectors, std::size_t n, double* out);

// The kernels: two sums per SSE2 register, or all four in one AVX2 register. Both give the
// same bits; the fastest one this processor runs is taken.
enum class RowProductKernel { Sse2, Avx2 };
// The kernels this processor runs, the fastest last.
std::vector<RowProductKernel> rowProductKernels();
// rowProducts with the kernel given (one of rowProductKernels()).
void rowProducts(const double* rows, std::size_t stride, std::span<const double> offsets,
                 std::span<const double* const> vectors, std::size_t n, double* out, RowProductKernel kernel);

} // namespace ardeno
