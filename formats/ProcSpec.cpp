#include "formats/ProcSpec.h"

#include "formats/ReaderSteps.h"
#include "formats/TitleKeywords.h"

#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Text.h>
#include <core/Utils.h>
#include <platform/Zip.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace ardeno {

namespace {

using titlekeys::contains;

constexpr double Missing = std::numeric_limits<double>::quiet_NaN();

// The number of a value line: the text between its first ">" and the next "<"; none when empty.
double lineValue(std::string_view line)
{
    const auto gt = line.find('>');
    if (gt == std::string_view::npos)
        return Missing;
    std::string_view text = line.substr(gt + 1);
    text = text.substr(0, text.find('<'));
    return text.empty() ? Missing : readNumber(text);
}

// The values of the lines after `open` up to the line holding `close`; none when no line
// closes the list or the list holds more than `most` lines.
std::optional<std::vector<double>> listValues(const FileLines& lines, long long open, std::string_view close,
                                              long long& end, std::size_t most)
{
    end = lines.find(close, open + 1);
    if (end < 0 || static_cast<std::size_t>(end - open - 1) > most)
        return std::nullopt;
    std::vector<double> v;
    v.reserve(static_cast<std::size_t>(end - open - 1));
    for (long long i = open + 1; i < end; ++i)
        v.push_back(lineValue(lines[i]));
    return v;
}

// The stored form of transmittance and reflectance: fractions when no value exceeds 1.2,
// percent otherwise; other kinds as the readers store them.
void storeValues(Spek_Type& s)
{
    if (s.yachse == yunit::Transmittance || s.yachse == yunit::Reflectance) {
        const double m = std::max(0.0, *std::max_element(s.OrdinatenWerte.begin(), s.OrdinatenWerte.end()));
        const double scale = m > 1.2 ? 100.0 : 1.0;
        for (double& v : s.OrdinatenWerte)
            v = v <= 1e-10 ? 10.0 : -std::log10(v / scale);
        return;
    }
    if (s.yachse == yunit::CountsPerSecond && s.BelichtungsZeit < 0.000001)
        s.BelichtungsZeit = 1000;
    applyStorageConversion(s, true);
}

} // namespace

void LoadOceanOpticsProcSpecXml(SpekList& list, std::string_view xml, const std::string& fileName)
{
    const FileLines lines(xml);
    const long long wavelengths = lines.find("<channelWavelengths>", 1);
    if (wavelengths < 0)
        return;
    long long end = 0;
    std::optional<std::vector<double>> wavelengthList =
        listValues(lines, wavelengths, "</channelWavelengths>", end, static_cast<std::size_t>(lines.size()));
    if (!wavelengthList)
        return;
    std::vector<double>& x = *wavelengthList;

    long long units = end + 1;
    while (units < lines.size() && !(contains(lines[units], "<yUnits") && contains(lines[units], "reference")))
        ++units;
    if (units >= lines.size())
        return;

    SpekPtr spek = newReaderRecord(fileName, ProcSpecTyp, ProcSpecTag);
    Spek_Type& s = *spek;
    s.Text1 = fileBaseName(fileName, 2);
    applyYKeywords(s, lines[units],
                   {{"CountsIntensity", yunit::Intensity},
                    {"AbsorbanceIntensity", yunit::Absorbance},
                    {"TransmissionIntensity", yunit::Transmittance},
                    {"ReflectionIntensity", yunit::Reflectance}});
    applyMethodFromUnits(s, {1, 2, 6}, {5, 9, 11}, {5, 9, 10, 11});

    const bool counts = s.yachse == yunit::Intensity;
    const long long values = lines.find(counts ? "<pixelValues>" : "<processedPixels>", 2);
    if (values < 0)
        return;
    // More value lines than wavelengths: not a spectrum this reader knows.
    std::optional<std::vector<double>> valueList =
        listValues(lines, values, counts ? "</pixelValues>" : "</processedPixels>", end, x.size());
    if (!valueList)
        return;
    std::vector<double>& y = *valueList;

    // Points without an x or a y are left out.
    std::size_t n = 0;
    for (std::size_t q = 0; q < y.size(); ++q)
        if (!std::isnan(x[q]) && !std::isnan(y[q])) {
            x[n] = x[q];
            y[n] = y[q];
            ++n;
        }
    x.resize(n);
    y.resize(n);
    if (!storeResampledPairs(s, x, y))
        return;
    storeValues(s);
    applyAxisOrientation(s);
    appendIfEnoughValues(list, std::move(spek));
}

void LoadOceanOpticsProcSpec(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    const platform::ZipArchive zip(bytes, fileName);
    std::optional<std::size_t> entry;
    for (std::size_t i = 0; i < zip.entries().size(); ++i)
        if (contains(zip.entries()[i].name, "ps_"))
            entry = i;
    if (!entry)
        return;
    LoadOceanOpticsProcSpecXml(list, zip.extract(*entry, ProcSpecMaxEntrySize), fileName);
}

void LoadOceanOpticsProcSpecFile(SpekList& list, const std::string& fileName)
{
    LoadOceanOpticsProcSpec(list, readWholeFile(fileName), fileName);
}

} // namespace ardeno
