/*
 * Turns instrument text into one spectrum record: header lines at fixed indexes fill the
 * descriptive fields, units, start and step, and the lines after "#DATA" supply the y values. The
 * x column is not read, so the axis rests on StartX and dX. Content without the two opening marks
 * leaves the list unchanged.
 */
#include "formats/AscanisDsp.h"

#include "formats/ReaderSteps.h"

#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Options.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <cmath>

namespace ardeno {

void LoadAscanisDsp(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    const FileLines lines(bytes);
    if (asciiUpper(lines[0]).find("SINACSA") == std::string::npos || asciiUpper(lines[1]).find("SCAN") == std::string::npos)
        return;

    SpekPtr spek = newReaderRecord(fileName, AscanisDspTyp, AscanisDspTag);
    Spek_Type& s = *spek;
    s.Text1 = fileBaseName(fileName, 2); // "run.ref.dsp" is named "run"
    if (const std::string_view name = lines[3]; !name.empty() && !options().File_FilenameAsLegendtext)
        s.Text1 = name;
    s.Text2 = "method: " + std::string(lines[20]) + "| software: " + std::string(lines[42]);
    s.Text3 = "spectrometer: " + std::string(lines[28]);
    if (const std::string_view date = lines[15]; !date.empty())
        s.Datum = date;
    // An empty line is stored as -1; otherwise the number is rounded to a whole one, 24.6 to 25.
    s.Temperatur = lines[27].empty() ? -1.0 : std::nearbyint(readNumber(lines[27]));

    applyXUnitLabel(s, asciiUpper(lines[4]), true);
    applyYUnitLabel(s, asciiUpper(lines[9]));
    applyMethodFromUnits(s, {1, 2, 6}, {5, 9, 11}, {5});
    if (!lines[5].empty())
        s.StartX = readNumber(lines[5]);
    if (!lines[7].empty())
        s.dX = readNumber(lines[7]);

    // The values: the text after each line's first tab (the whole line without one).
    const long long data = lines.find("#DATA", 41);
    if (data < 0)
        throw ListIndexError(lines.size());
    (void)lines[data + 1]; // a "#DATA" line that ends the file is an error
    for (long long i = data + 1; i < lines.size(); ++i) {
        // From a line of 400, a tab and 0.12 only 0.12 is converted; a line with no value text
        // adds no point. The view rest points into line, so line has to outlive it.
        const std::string line = cleanedNumberText(lines[i]);
        const auto tab = line.find('\t');
        const std::string_view rest = tab == std::string::npos ? std::string_view(line) : std::string_view(line).substr(tab + 1);
        if (const std::string value = cleanedNumberText(utf8Left(rest, 255)); !value.empty())
            s.OrdinatenWerte.push_back(readNumber(value));
    }
    // Counts the values kept, not the lines passed.
    s.AnzahlWerte = static_cast<std::int32_t>(s.OrdinatenWerte.size());

    storeTransmittanceForm(s);
    applyAxisOrientation(s);
    appendIfEnoughValues(list, std::move(spek));
}

void LoadAscanisDspFile(SpekList& list, const std::string& fileName)
{
    // The temporary byte buffer lives until the call returns, so the span over it stays valid.
    LoadAscanisDsp(list, readWholeFile(fileName), fileName);
}

} // namespace ardeno
