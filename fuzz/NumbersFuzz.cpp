// Number texts: parsing with either decimal separator, and the program's number forms, which
// must read back as the value they were written from.
// fuzz-seeds: csv txt

#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdlib>

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    if (size == 0)
        return 0;
    const std::uint8_t control = data[0];
    const char separator = control & 1 ? ',' : '.';
    const int precision = 1 + (control >> 1) % 17;
    const int decimals = (control >> 3) % 19;
    numberSettings().DecimalSeparator = separator;
    const std::string_view text = fuzz::asText(data + 1, size - 1);

    fuzz::acceptOnlyOwnErrors([&] { StrToInt(text); });
    fuzz::acceptOnlyOwnErrors([&] {
        const double v = StrToFloat(text);
        if (!std::isfinite(v))
            std::abort(); // no text converts to infinity or NaN
        // Beyond about 1e308 the rounded text can exceed the largest double and not convert.
        if (std::fabs(v) >= 1e308)
            return;
        const std::optional<double> g = tryStrToFloat(formatG(v, precision));
        // Half a unit of the last digit written, and the rounding of the text read back.
        const double unit = std::fabs(v) * (0.5 * std::pow(10.0, 1 - precision) + 4.5e-16);
        if (!g || std::fabs(*g - v) > unit + 1e-300)
            std::abort();
        if (!tryStrToFloat(formatF(v, precision, decimals)))
            std::abort();
        if (tryStrToFloat(FloatToStr(v)) != tryStrToFloat(formatG(v, 15)))
            std::abort();
    });
    return 0;
}
