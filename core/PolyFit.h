#pragma once
// Polynomial least squares by normal equations, solved by Gauss-Jordan elimination with full
// pivoting. Serves the local fits of the smoothing family and the x-axis calibration.
//
// Matrices are row-major in contiguous storage: element (i, k) of an r x c matrix is
// m[i * c + k].

#include "core/Fitting.h"

#include <span>
#include <string_view>
#include <vector>

namespace ardeno {

// Error texts the user sees (a zero pivot: fittext::DivisionByZero).
namespace polyfiterror {
inline constexpr std::string_view LessThanOneTerm = "PolyFit called with less than one term";
inline constexpr std::string_view LessThanTwoPoints = "PolyFit called with less than two points";
inline constexpr std::string_view Singular = "Error in GaussJordan: matrix is singular";
inline constexpr std::string_view Singular2 = "Error in GaussJordan2: matrix is singular";
} // namespace polyfiterror

// Fits c0 + c1*x + ... + c(n-1)*x^(n-1) through the points (x, y) and returns the n
// coefficients; r receives the correlation (0..1; 1 for a constant y). Fewer than one term,
// fewer than two points and a singular system (also: more terms than distinct x values)
// throw MathError with the texts above. x and y must have equal lengths.
std::vector<double> PolyFit(std::span<const double> x, std::span<const double> y, int n, double& r);

// A := XtX (n x n), b := Xty (n) for the m x n design matrix X and m values y.
void BuildNormalEquations(std::span<const double> X, std::span<const double> y, int n, int m, std::span<double> A,
                          std::span<double> b);

// Solves A*s = b by Gauss-Jordan elimination with full pivoting; A is replaced by its inverse.
// A singular matrix sets singular and throws MathError; a zero pivot throws the division error.
void GaussJordan(std::span<double> A, std::span<const double> b, bool& singular, int n,
                 std::span<double> solution);

} // namespace ardeno
