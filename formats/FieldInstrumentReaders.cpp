/*
 * Reads three text formats of instrument software, one record a file. Each loader sets the axis
 * units, takes what it needs from the header, then walks the value lines and hands the record to a
 * shared append step. The Spectra Vista and EnSpectr loaders collect x and y columns, while the
 * Cary loader derives an even x axis from its header and stores y values only. The functions that
 * take just a file name keep the text open while the matching text loader works on a view of it.
 */
#include "formats/FieldInstrumentReaders.h"

#include "formats/ReaderSteps.h"

#include <core/Errors.h>
#include <core/Numbers.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <array>
#include <optional>
#include <vector>

namespace ardeno {

namespace {

// The fields every reader sets in a record of a file it recognises.
void setFileFields(Spek_Type& spek, const std::string& fileName, int typ, std::string_view tag)
{
    spek.Typ = typ;
    spek.Text4 = tag;
    spek.DateiName = fileName;
    spek.Text1 = fileBaseName(fileName, 2);
    spek.Datum = fileDateText(fileName);
}

// The Spectra Vista header up to its "data=" line, whose index it returns (none: no data).
std::optional<std::size_t> readSigHeader(Spek_Type& spek, TextLineIndex& lines)
{
    static constexpr std::array<std::string_view, 4> Kept = {"INSTRUMENT=", "LONGITUDE=", "LATITUDE=", "GPSTIME="};
    for (std::size_t k = 0; lines.has(k); ++k) {
        const std::string_view line = lines[k];
        // Tested before the other keys, so that the line opening the data is not taken for a
        // header line.
        if (containsUpperCased(line, "DATA="))
            return k;
        for (const std::string_view key : Kept)
            if (containsUpperCased(line, key)) {
                spek.LogText.emplace_back(line);
                // A line that holds two of the keys is logged once.
                break;
            }
        // The position lines go to the log and also to Text2 and Text3; if a key occurs twice, the
        // later line stays.
        if (containsUpperCased(line, "LONGITUDE="))
            spek.Text2 = line;
        if (containsUpperCased(line, "LATITUDE="))
            spek.Text3 = line;
    }
    return std::nullopt;
}

} // namespace

void LoadSpectraVistaText(SpekList& list, std::string_view text, const std::string& fileName)
{
    TextLineIndex lines(text);
    SpekPtr spek = NewSpek();
    spek->xachse = xunit::Nanometer;
    spek->yachse = yunit::ReflectancePercent;
    spek->Methode = method::UvVis;
    const char separator = separatorOfSampleLine(lines, 60);
    if (lines.has(0) && containsUpperCased(lines[0], "SPECTRA VISTA"))
        setFileFields(*spek, fileName, SpectraVistaFormatCode, SpectraVistaTag);
    const std::optional<std::size_t> dataLine = readSigHeader(*spek, lines);
    // Without a data line the record is dropped here, and the list stays as it was.
    if (!dataLine)
        return;

    // The wavelength is the first column, the value the last.
    std::vector<double> x, y;
    char buf[128];
    lines.forEachFrom(*dataLine + 1, [&](std::string_view line, std::size_t) {
        // Blanks in front are removed first, because with a blank as separator they would end the
        // first column before it began.
        line = withoutLeadingBlanks(line);
        const auto first = line.find(separator);
        if (first == std::string_view::npos || isSeparatorsOnly(line, separator))
            return true;
        const std::string_view xText = trimBlanks(line.substr(0, first));
        // With tabs between the columns, "350.0 1.20 0.58 48.3" gives x 350.0 and y 48.3; the
        // columns between are skipped.
        const std::string_view yText = withoutTabs(line.substr(line.rfind(separator) + 1), buf);
        // Both values are stored or neither, so x and y stay equally long and index k means the
        // same point in both.
        if (!xText.empty() && !yText.empty()) {
            x.push_back(readNumber(xText));
            y.push_back(readNumber(yText));
        }
        return true;
    });
    appendTableRecord(list, std::move(spek), x, y);
}

void LoadSpectraVistaFile(SpekList& list, const std::string& fileName)
{
    const TextFile file(fileName);
    LoadSpectraVistaText(list, file.text(), fileName);
}

void LoadEnspectrText(SpekList& list, std::string_view text, const std::string& fileName)
{
    TextLineIndex lines(text);
    SpekPtr spek = NewSpek();
    spek->xachse = xunit::RamanShift;
    spek->yachse = yunit::Intensity;
    spek->Methode = method::Raman;
    const char separator = separatorOfSampleLine(lines, 30);
    if (lines.has(0) && containsUpperCased(lines[0], "ENSPECTR")) {
        setFileFields(*spek, fileName, EnspectrFormatCode, EnspectrTag);
    } else {
        // Without the ENSPECTR line the record still gets its file name, legend and date, but no
        // format code or tag.
        spek->DateiName = fileName;
        spek->Text1 = fileBaseName(fileName, 2);
        spek->Datum = fileDateText(fileName);
    }
    // The header has no fixed length: it ends at the first line whose first field is a whole
    // number. If there is none, header passes the last line and no values are collected.
    std::size_t header = 0;
    while (lines.has(header) && !firstFieldIsWholeNumber(lines[header], separator))
        ++header;

    std::vector<double> x, y;
    char buf[128];
    lines.forEachFrom(header, [&](std::string_view line, std::size_t) {
        std::string_view xText, yText;
        // Lines that do not split into a pair are passed over, so a stray text line does not end
        // the table.
        if (splitPairLine(line, separator, xText, yText) == PairLine::Pair) {
            yText = withoutTabs(yText, buf);
            if (!yText.empty()) {
                x.push_back(readNumber(xText));
                y.push_back(readNumber(yText));
            }
        }
        return true;
    });
    appendTableRecord(list, std::move(spek), x, y);
}

void LoadEnspectrFile(SpekList& list, const std::string& fileName)
{
    const TextFile file(fileName);
    LoadEnspectrText(list, file.text(), fileName);
}

void LoadCaryAspText(SpekList& list, std::string_view text, const std::string& fileName)
{
    TextLineIndex lines(text);
    SpekPtr spek = newReaderRecord(fileName, CaryAspFormatCode, CaryAspTag);
    spek->xachse = xunit::Wavenumber;
    spek->yachse = yunit::Transmittance;
    spek->Methode = method::Ftir;

    const int n = StrToInt(lines[0]);
    spek->StartX = readNumber(lines[1]);
    const double lastX = readNumber(lines[2]);
    // n points span n - 1 steps: 1801 points from 4000 to 400 give -3600 / 1800 = -2. SafeDiv
    // covers n = 1, where the divisor is 0.
    spek->dX = SafeDiv(lastX - spek->StartX, static_cast<double>(n) - 1);
    const std::string_view code = lines[4];
    if (code == "128")
        spek->yachse = yunit::TransmittancePercent;
    else if (code == "129")
        spek->yachse = yunit::ReflectancePercent;
    else if (code == "2")
        spek->yachse = yunit::Absorbance;
    // This has to come before the cast below, which would turn a negative count into a huge one.
    if (n <= 0)
        return;
    // The count is checked against the lines there are before a value is read.
    const std::size_t last = 5 + static_cast<std::size_t>(n);
    if (!lines.has(last))
        throw ListIndexError(static_cast<long long>(last));

    auto& values = spek->OrdinatenWerte;
    lines.forEachFrom(6, [&](std::string_view line, std::size_t k) {
        values.push_back(readNumber(line));
        // False after line last ends the walk, so anything behind the announced values is ignored.
        return k < last;
    });
    spek->AnzahlWerte = static_cast<std::int32_t>(values.size());
    applyAxisOrientation(*spek);
    storeTransmittanceForm(*spek);
    appendIfEnoughValues(list, std::move(spek));
}

void LoadCaryAspFile(SpekList& list, const std::string& fileName)
{
    const TextFile file(fileName);
    LoadCaryAspText(list, file.text(), fileName);
}

} // namespace ardeno
