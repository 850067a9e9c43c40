#pragma once
// Expected values of the shared samples printed by independent readers or by the vendors'
// own text exports, and the comparison of a spectrum's grid with them "to the printed digits".

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ardeno::test {

// Points of a printed table: x, y and half a unit of the last digit y was printed with.
struct ReferenceTable {
    std::vector<double> x, y, halfUnit;
};

// Half a unit of the last printed digit of a number text ("3.1487", "-1.3818e+03").
inline double halfUnitOf(const std::string& text)
{
    const auto e = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, e);
    const auto dot = mantissa.find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
    const int exponent = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
    return 0.5 * std::pow(10.0, exponent - decimals);
}

// One column of a table in the reference reader's snapshot (_reference/lightr__parsers.md):
// the table printed after the line holding `call`, x from its "wl" column.
inline ReferenceTable lightrColumn(const std::string& call, const std::string& column)
{
    std::ifstream in(samplesDir() + "/_reference/lightr__parsers.md");
    std::string line;
    while (std::getline(in, line) && line.find(call) == std::string::npos) {
    }
    while (std::getline(in, line) && line.find(" wl ") == std::string::npos) {
    }
    std::istringstream header(line);
    std::vector<std::string> names;
    for (std::string n; header >> n;)
        names.push_back(n);
    const auto at = static_cast<std::size_t>(std::find(names.begin(), names.end(), column) - names.begin());
    ReferenceTable t;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::vector<std::string> cells;
        for (std::string c; row >> c;)
            cells.push_back(c);
        if (cells.size() != names.size() + 1 || at >= names.size())
            break;
        t.x.push_back(std::stod(cells[1]));
        t.y.push_back(std::stod(cells[at + 1]));
        t.halfUnit.push_back(halfUnitOf(cells[at + 1]));
    }
    return t;
}

// A text export of two columns, x and y.
inline ReferenceTable twoColumnText(const std::string& path)
{
    std::ifstream in(path);
    ReferenceTable t;
    for (std::string x, y; in >> x >> y;) {
        t.x.push_back(std::stod(x));
        t.y.push_back(std::stod(y));
        t.halfUnit.push_back(halfUnitOf(y));
    }
    return t;
}

// Whether each value of the grid startX + i * dX equals the reference's linear interpolation
// at that x, within half a unit of the printed y digits plus the steepest neighbouring slope
// times the rounding of the printed x (xRounding, the largest error of a printed x). Where the
// reference skips a row (a gap over 1.5 mean steps) nothing is compared. A value stored as 10
// (a transmittance or reflectance of 0 or less) appears as zero and compares as 0.
inline ::testing::AssertionResult matchesReference(double startX, double dX, const std::vector<double>& values,
                                                   const ReferenceTable& ref, double xRounding)
{
    const std::size_t n = ref.x.size();
    if (n < 2)
        return ::testing::AssertionFailure() << "no reference table";
    const double step = (ref.x.back() - ref.x.front()) / static_cast<double>(n - 1);
    const auto slope = [&](std::size_t k) {
        k = std::min(k, n - 2);
        return std::abs((ref.y[k + 1] - ref.y[k]) / (ref.x[k + 1] - ref.x[k]));
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double x = startX + static_cast<double>(i) * dX;
        std::size_t j = static_cast<std::size_t>(std::upper_bound(ref.x.begin(), ref.x.end(), x) - ref.x.begin());
        j = std::clamp<std::size_t>(j, 1, n - 1) - 1;
        if (ref.x[j + 1] - ref.x[j] > 1.5 * step)
            continue;
        const double t = std::clamp((x - ref.x[j]) / (ref.x[j + 1] - ref.x[j]), 0.0, 1.0);
        const double expected = ref.y[j] + t * (ref.y[j + 1] - ref.y[j]);
        const double steepest = std::max({slope(j == 0 ? 0 : j - 1), slope(j), slope(j + 1)});
        const double tolerance = std::max(ref.halfUnit[j], ref.halfUnit[j + 1]) + 2 * xRounding * steepest + 1e-9;
        const double y = values[i];
        const bool zero = std::abs(y) <= 1e-6 && std::min(ref.y[j], ref.y[j + 1]) <= tolerance;
        if (!zero && std::abs(y - expected) > tolerance)
            return ::testing::AssertionFailure() << "at x " << x << ": " << y << " against " << expected << " +- "
                                                 << tolerance;
    }
    return ::testing::AssertionSuccess();
}

} // namespace ardeno::test
