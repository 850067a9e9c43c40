/*
 * Turns a semicolon-separated Avantes export into one spectrum record. Header lines are taken by
 * position for the texts and the integration time, the seventh line decides which field holds y,
 * and the number pairs below it are collected and then resampled to an even grid. The y unit comes
 * last, because telling percent from fraction needs the largest resampled value.
 */
#include "formats/AvantesText.h"

#include "formats/ReaderSteps.h"

#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Options.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <algorithm>
#include <vector>

namespace ardeno {

namespace {

// The y text of a data line: the rest after the first ";" (one column), or the fifth field.
std::string_view yField(std::string_view line, bool severalColumns)
{
    std::size_t at = line.find(';');
    if (!severalColumns)
        return line.substr(at + 1);
    // Moves from the first to the fourth semicolon: "a;b;c;d;e;f" yields "e". A line with fewer
    // than four yields empty text.
    for (int k = 1; k < 4 && at != std::string_view::npos; ++k)
        at = line.find(';', at + 1);
    if (at == std::string_view::npos)
        return {};
    const std::string_view rest = line.substr(at + 1);
    return rest.substr(0, rest.find(';'));
}

std::string extensionOf(std::string_view path)
{
    // The folders go first, so that a dot in a folder name is not taken for an extension:
    // "v1.2/scan" gives empty text.
    if (const auto slash = path.rfind('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    const auto dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string() : asciiUpper(path.substr(dot + 1));
}

} // namespace

void LoadAvantesText(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    const FileLines lines(bytes);
    const std::string ext = extensionOf(fileName);
    SpekPtr spek = newReaderRecord(fileName, AvantesTextTyp, AvantesTextTag);
    Spek_Type& s = *spek;

    if (!options().File_FilenameAsLegendtext)
        s.Text1 = lines[0];
    if (s.Text1.str().find("M-") != std::string::npos) {
        const std::string& t = s.Text1.str();
        std::size_t cut = 0;
        for (int k = 0; k < 3 && cut < t.size(); ++k)
            cut += utf8Left(std::string_view(t).substr(cut), 1).size();
        s.Text1 = t.substr(cut);
    }
    if (s.Text1.empty())
        s.Text1 = fileBaseName(fileName);

    s.Text2 = lines[1];
    s.BelichtungsZeit = -1.0;
    if (const std::string& t = s.Text2.str(); t.find("Integration time:") != std::string::npos) {
        // The number after the label and one more character, up to "ms".
        const std::size_t from = t.find("Integration time:") + 18;
        // "Integration time: 100 ms" leaves "100 ms" here, cut to "100 " below. The length test
        // keeps substr from throwing when the line ends with the label.
        const std::string_view rest = from < t.size() ? std::string_view(t).substr(from) : std::string_view();
        const auto ms = rest.find("ms");
        s.BelichtungsZeit = readNumber(ms == std::string_view::npos ? std::string_view() : rest.substr(0, ms));
    }
    s.Text2 = s.Text2 + " | " + std::string(utf8Left(lines[2], 50));
    s.Text3 = lines[3];
    s.xachse = xunit::Nanometer;
    const bool several = CountChar(';', lines[6]) >= 4;

    // The data lines, to the file's last line: exports end with their last point.
    std::vector<double> xs, ys;
    for (long long i = 7; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const auto semicolon = line.find(';');
        if (line.empty() || semicolon == std::string_view::npos)
            continue;
        double x;
        // The x text is tested only until the first pair is stored; a later bad field goes to
        // readNumber and is not skipped.
        if (xs.empty() && !tryReadNumber(line.substr(0, semicolon), x))
            continue; // a unit line under the column header
        xs.push_back(readNumber(line.substr(0, semicolon)));
        ys.push_back(readNumber(yField(line, several)));
    }
    if (xs.empty())
        throw ListIndexError(0);
    if (xs.size() == 1)
        throw MathError(); // the step of a single pair is 0 / 0
    if (!storeResampledPairs(s, xs, ys))
        return;

    s.yachse = yunit::Absorbance;
    s.Methode = method::UvVis;
    // The extension comes without its dot, so TRT gives 'R'. A letter other than I, R and T, or a
    // shorter extension, keeps the absorbance set above.
    const char kind = ext.size() >= 2 ? ext[1] : ' ';
    if (kind == 'I' || kind == 'R') {
        s.yachse = yunit::Intensity;
        s.Methode = kind == 'I' ? method::Irradiance : method::Scope;
    } else if (kind == 'T') {
        // A largest value of 0.95 is read as a fraction, one of 98 as percent; a fraction may
        // slightly exceed 1.
        const double m = std::max(0.0, *std::max_element(s.OrdinatenWerte.begin(), s.OrdinatenWerte.end()));
        s.yachse = m > 1.1 ? yunit::TransmittancePercent : yunit::Transmittance;
        storeTransmittanceForm(s);
    }
    appendIfEnoughValues(list, std::move(spek));
}

void LoadAvantesTextFile(SpekList& list, const std::string& fileName)
{
    LoadAvantesText(list, readWholeFile(fileName), fileName);
}

} // namespace ardeno
