/*
 * Turns Mattson binary files and Calvoro text files into spectrum records. Each load function
 * reads the whole file and passes the bytes to its decoder. The Calvoro decoder tests the
 * signature first and may hand over to the Mattson one; otherwise it takes the header from two
 * lines, picks a separator from a sample line and lets readTextPairs collect the columns. The
 * number-start normalisation is applied to the sample as well as to the data lines, so the
 * separator is judged on the form of the text that is later split.
 */
#include "formats/MattsonCalvoroReader.h"

#include "formats/ReaderSteps.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Prompts.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <algorithm>
#include <cmath>

namespace ardeno {

namespace {

std::string_view asText(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool startsWithMattsonSignature(std::span<const std::uint8_t> bytes)
{
    // The size test comes first because four bytes are read; stored little-endian, the signature
    // is AA AA 55 55 in the file.
    return bytes.size() >= 4 && ByteReader(bytes).u32le() == MattsonSignature;
}

std::string upperExtension(const std::string& fileName)
{
    const auto slash = fileName.rfind('/');
    const auto dot = fileName.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return asciiUpper(std::string_view(fileName).substr(dot + 1));
}

// The line after the number-start normalisation: leading blanks removed and a "0" before a
// leading decimal separator (written into buf only in that rare case).
std::string_view normalizedLine(std::string_view line, std::string& buf)
{
    // One character is left standing, so a line of blanks becomes a single blank and not an empty
    // text.
    while (line.size() > 1 && line.front() == ' ')
        line.remove_prefix(1);
    if (line.size() > 1 && (line.front() == '.' || line.front() == ',')) {
        // ",5;3" becomes "0,5;3". The returned view then points into buf and holds only until buf
        // is filled again.
        buf.assign("0");
        buf.append(line);
        return buf;
    }
    return line;
}

bool splitCalvoro(std::string_view line, char sep, TextPairColumns& out)
{
    const auto at = line.find(sep);
    if (at == std::string_view::npos)
        return false;
    // Only the first separator cuts: "400;0.5;7" gives x "400" and y "0.5;7".
    out.x = line.substr(0, at);
    out.y = line.substr(at + 1);
    return true;
}

bool keepCalvoro(const TextPairColumns& t)
{
    // A one-character x drops the pair without ending the reading.
    return t.x.size() >= 2 && !t.y.empty();
}

// A number of a data line; the error names the text as the user sees it, even when the file
// is binary.
double pairNumber(std::string_view text)
{
    double v;
    if (!tryReadNumber(text, v))
        throw ConvertError::notAFloat(ControlCharsToBlanks(cp1252ToUtf8(text)));
    return v;
}

} // namespace

char textPairSeparator(std::string_view sampleLine)
{
    std::string buf;
    return detectColumnSeparator(normalizedLine(sampleLine, buf));
}

void readTextPairs(std::span<const std::string_view> lines, std::size_t first, char separator,
                   const TextPairRules& rules, std::vector<double>& x, std::vector<double>& y)
{
    const char both[2] = {separator, separator};
    std::string buf;
    for (std::size_t i = first; i < lines.size(); ++i) {
        const std::string_view line = normalizedLine(lines[i], buf);
        if (line.find(separator) == std::string_view::npos)
            break;
        if (line != std::string_view(both, 1) && line != std::string_view(both, 2)) {
            // The texts may point into buf, which the next line can overwrite, so they are
            // converted within the same pass.
            TextPairColumns texts;
            if (!rules.split(line, separator, texts))
                break;
            if (rules.keep(texts)) {
                x.push_back(pairNumber(texts.x));
                y.push_back(pairNumber(texts.y));
            }
        }
        // Asked after skipped lines too; without the function the table runs until a line fails to
        // split or the lines end.
        if (rules.endsAfter && i + 1 < lines.size() && rules.endsAfter(lines[i + 1]))
            break;
    }
}

void decodeMattsonWinFirst(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    if (!startsWithMattsonSignature(bytes)) {
        prompts().showError(fileName + "\r\n\r\n" + std::string(MattsonNotRecognized));
        return;
    }
    const std::string ext = upperExtension(fileName);
    SpekPtr spek = newReaderRecord(fileName, 52, "thermo_mattson");
    spek->Methode = method::Ftir;
    spek->xachse = xunit::Wavenumber;
    spek->yachse = ext == "RAS" ? yunit::Transmittance : ext == "ABS" ? yunit::Absorbance : yunit::Intensity;

    const ByteReader in(bytes);
    const double firstX = in.at(6).f64le();
    const double lastX = in.at(14).f64le();
    const double dX = in.at(292).f64le();
    const std::int32_t n = in.at(300).i32le();
    // The values only when the file holds all of them (a count from the file, in 64 bits).
    if (n > 0 && static_cast<std::uint64_t>(bytes.size()) >= 512 + 4 * static_cast<std::uint64_t>(n)) {
        // For n = 1000 the file must hold 512 + 4000 = 4512 bytes; the Singles are widened to
        // doubles.
        ByteReader values = in.at(512);
        spek->OrdinatenWerte.resize(static_cast<std::size_t>(n));
        for (double& v : spek->OrdinatenWerte)
            v = values.f32le();
    }
    // Taken from the values read, so it is 0 when the value block was too short.
    spek->AnzahlWerte = static_cast<std::int32_t>(spek->OrdinatenWerte.size());
    spek->dX = dX;
    // A first x of exactly 0 counts as not given and is worked back from the last one: lastX 4000,
    // n 1801 and dX 2 give 4000 - 1800 * 2 = 400.
    spek->StartX = firstX == 0 ? lastX - (static_cast<double>(n) - 1) * dX : firstX;
    applyStorageConversion(*spek);
    appendIfEnoughValues(list, std::move(spek));
}

void LoadMattsonWinFirstFile(SpekList& list, const std::string& fileName)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(fileName);
    decodeMattsonWinFirst(list, bytes, fileName);
}

void decodeCalvoro(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    if (startsWithMattsonSignature(bytes)) {
        decodeMattsonWinFirst(list, bytes, fileName);
        return;
    }
    const std::vector<std::string_view> lines = textLineViews(asText(bytes));
    // A missing line reads as empty, so the header steps need no bounds checks of their own.
    const auto line = [&](std::size_t i) { return i < lines.size() ? lines[i] : std::string_view(); };

    SpekPtr spek = newReaderRecord(fileName, 45, "calvoro");
    spek->xachse = xunit::Nanometer;
    if (line(0).size() > 1)
        spek->Text2 = cp1252ToUtf8(line(0).substr(1));

    // "Time:" and the integration time in whole milliseconds.
    const std::string_view header = line(1);
    if (const auto at = header.find("Time:"); at != std::string_view::npos) {
        std::size_t p = at + 5;
        while (p < header.size() && header[p] == ' ')
            ++p;
        std::int64_t ms = 0;
        std::size_t digits = 0;
        // Stops at the first other character or after nine digits: "Time: 100.5" gives 100.
        // Without a digit the field keeps what newReaderRecord gave it.
        for (; p < header.size() && header[p] >= '0' && header[p] <= '9' && digits < 9; ++p, ++digits)
            ms = ms * 10 + (header[p] - '0');
        if (digits > 0)
            spek->BelichtungsZeit = static_cast<double>(ms);
    }
    // The kind: the first character after the first one and the blanks after it.
    std::string_view kindText = header.size() > 1 ? header.substr(1) : std::string_view();
    while (!kindText.empty() && kindText.front() == ' ')
        kindText.remove_prefix(1);
    // A header "x  T" gives 'T'. The match is case-sensitive, and a header with nothing after the
    // blanks takes the default branch.
    const char kind = kindText.empty() ? '\0' : kindText.front();
    switch (kind) {
    case 'A':
        spek->Methode = method::UvVis;
        spek->yachse = yunit::Absorbance;
        break;
    case 'R':
        spek->Methode = method::Irradiance;
        spek->yachse = yunit::Intensity;
        break;
    case 'S':
        spek->Methode = method::Scope;
        spek->yachse = yunit::Intensity;
        break;
    case 'T':
        spek->yachse = yunit::TransmittancePercent;
        break;
    default:
        spek->yachse = yunit::Intensity;
        break;
    }

    // A file of fewer than 11 lines judges its separator on its last line.
    const std::string_view sample = lines.size() > 10 ? lines[10] : lines.empty() ? "" : lines.back();
    const char separator = textPairSeparator(sample);
    std::vector<double> x, y;
    readTextPairs(lines, 2, separator, {splitCalvoro, keepCalvoro}, x, y);
    appendTableRecord(list, std::move(spek), x, y);
}

void LoadCalvoroFile(SpekList& list, const std::string& fileName)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(fileName);
    decodeCalvoro(list, bytes, fileName);
}

} // namespace ardeno
