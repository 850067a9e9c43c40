#include "formats/PrnReader.h"

#include "formats/ReaderSteps.h"

#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Numbers.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ardeno {

namespace {

// The x text: the line up to and including its first blank, its first ',' removed.
double xOf(std::string_view line)
{
    const auto blank = line.find(' ');
    std::string x(line.substr(0, blank == std::string_view::npos ? 0 : blank + 1));
    if (const auto comma = x.find(','); comma != std::string::npos)
        x.erase(comma, 1);
    return readNumber(x);
}

// ascii_1: the y after "1.00000" (from the 7th character when it is missing).
double yAfterOne(std::string_view line)
{
    const auto at = line.find("1.00000");
    // The marker is 7 characters long, so at + 7 is the first character behind it.
    const std::size_t from = at == std::string_view::npos ? 6 : at + 7;
    return readNumber(from < line.size() ? line.substr(from) : std::string_view());
}

// ascii_xy and csma: the y from the first blank on (the whole line when there is none).
double yFromBlank(std::string_view line)
{
    const auto blank = line.find(' ');
    return readNumber(blank == std::string_view::npos ? line : line.substr(blank));
}

} // namespace

void LoadCcdPrnBytes(SpekList& list, std::string_view bytes, const std::string& fileName)
{
    std::string expanded; // every tab two blanks
    expanded.reserve(bytes.size());
    for (const char c : bytes) {
        if (c == '\t')
            expanded += "  ";
        else
            expanded += c;
    }
    const FileLines raw(expanded);

    SpekPtr spek = newReaderRecord(fileName, CcdPrnFormatCode, CcdPrnTag);
    Spek_Type& s = *spek;
    // A second dot cuts the name as well: "run.2_450.prn" leaves "run", which is no integer, so
    // the wavelength becomes -1.
    const std::string name = fileBaseName(fileName, 2);
    s.Text1 = name;
    const std::string excitation = name.size() > 3 ? name.substr(name.size() - 3) : name;
    s.Text3 = excitation;
    s.Wellenlaenge = IsIntegerText(excitation) ? StrToInt(excitation) : -1.0;
    s.Methode = method::Fluorescence;
    s.xachse = xunit::Nanometer;
    s.yachse = yunit::Intensity;

    // Throws ListIndexError past the last line, so an empty file or one without its two x lines
    // ends with that error.
    const auto line = [&](long long i) { return cleanedNumberText(raw[i]); };
    std::vector<double>& y = s.OrdinatenWerte;
    double x0, x1;
    if (line(0) == "576.00000") {
        x0 = xOf(line(1));
        x1 = xOf(line(2));
        for (long long k = 1; k < raw.size(); ++k)
            y.push_back(yAfterOne(line(k)));
    } else {
        x0 = xOf(line(0));
        x1 = xOf(line(1));
        y.push_back(yFromBlank(line(0)));
        y.push_back(yFromBlank(line(1)));
        for (long long k = 2; k < raw.size(); ++k) {
            const std::string l = line(k);
            if (utf8Length(l) > 1)
                y.push_back(yFromBlank(l));
        }
    }
    const auto n = static_cast<double>(y.size());
    s.AnzahlWerte = static_cast<std::int32_t>(y.size());
    s.dX = std::abs(x0 - x1);
    // Fewer than four values raise no error here, as appendIfEnoughValues drops such a record
    // anyway.
    if (y.size() >= 4 && !(s.dX > 0 && std::isfinite(s.dX)))
        throw ReadError(fileName + ": the first two wavelengths are equal; the file can not be read");
    // Falling x, for example 800 and 799 with 5 values: StartX = 800 - 1 * 4 = 796, and the
    // reversal makes the first value the one at 796. dX stays positive.
    if (x0 > x1) {
        s.StartX = x0 - (x0 - x1) * (n - 1);
        std::reverse(y.begin(), y.end());
    } else {
        s.StartX = x0;
    }
    // One value above 10 scales the whole record, which keeps the ratios: 30000 becomes 2.
    const double largest = std::max(0.0, y.empty() ? 0.0 : *std::max_element(y.begin(), y.end()));
    if (largest > 10)
        for (double& v : y)
            v /= 15000;
    appendIfEnoughValues(list, std::move(spek));
}

void LoadCcdPrnFile(SpekList& list, const std::string& fileName)
{
    const FileBytes file(fileName);
    LoadCcdPrnBytes(list, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), fileName);
}

} // namespace ardeno
