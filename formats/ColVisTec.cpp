/*
 * Turns one wavelength file and its numbered data files into spectra appended to the caller's
 * list. The wavelength file is read once for the two ends of the axis, which every record shares.
 * Each data file then supplies a title and its values, and the step follows from how many values
 * were read, so it is computed last.
 */
#include "formats/ColVisTec.h"

#include "formats/ReaderSteps.h"

#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Numbers.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <cmath>
#include <cstdio>

namespace ardeno {

namespace {

// A value line: its separator made the program's, and a "0" put before a separator that
// starts the number.
double valueOf(std::string_view line)
{
    std::string t(line);
    // Has to come first, since the tests below look for the program's separator: with a comma set,
    // "-.5" becomes "-,5" and then "-0,5".
    LocalizeDecimalSeparator(t);
    const std::string sep(1, numberSettings().DecimalSeparator);
    if (t.starts_with("-" + sep))
        replaceAll(t, "-" + sep, "-0" + sep);
    else if (t.starts_with(sep))
        replaceAll(t, sep, "0" + sep);
    return StrToFloat(t);
}

// The last wavelength: from line 1, through the last five lines while the next one holds
// more than one character.
double lastWavelength(const FileLines& wl)
{
    std::string_view text = wl[1];
    // Stopping before a near-empty line keeps trailing blank lines from replacing the last
    // wavelength.
    for (long long i = wl.size() - 5; i < wl.size(); ++i) {
        text = wl[i];
        if (i + 1 < wl.size() && wl[i + 1].size() <= 1)
            break;
    }
    return readNumber(text);
}

std::string nameWithoutFolder(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void LoadColVisTecFile(SpekList& list, const std::string& fileName)
{
    const FileLines wl(readWholeFile(fileName));
    double first = 0, last = 0;
    // Without this word both ends stay 0, and the data files are still loaded.
    if (wl[0].find("Wavelength") != std::string_view::npos) {
        first = readNumber(wl[1]);
        last = lastWavelength(wl);
    }

    // "run.wl" gives "run", then "run_00001.dat"; the minimum keeps a shorter name from wrapping
    // the unsigned length.
    const std::string base = fileName.substr(0, fileName.size() - std::min<std::size_t>(3, fileName.size()));
    for (int number = 1; number <= 99999; ++number) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "_%05d.dat", number);
        const std::string dataFile = base + suffix;
        if (!fileExists(dataFile))
            break;
        const FileLines data(readWholeFile(dataFile));
        SpekPtr spek = newReaderRecord(fileName, ColVisTecTyp, ColVisTecTag);
        Spek_Type& s = *spek;
        s.Datum = fileDateText(dataFile);
        s.xachse = xunit::Nanometer;
        s.yachse = yunit::TransmittancePercent;
        s.Text1 = nameWithoutFolder(dataFile);
        s.Methode = method::UvVis;
        s.StartX = first;

        // The header's text after its "#", without the line's last character.
        const std::string_view header = data[0];
        const auto hash = header.find('#');
        const std::size_t from = hash == std::string_view::npos ? 0 : hash + 1;
        // The test for an empty header avoids wrapping below zero.
        const std::size_t to = header.empty() ? 0 : header.size() - 1;
        s.Text2 = from < to ? header.substr(from, to - from) : std::string_view();

        for (long long i = 1; i < data.size(); ++i)
            if (!data[i].empty())
                s.OrdinatenWerte.push_back(valueOf(data[i]));
        s.AnzahlWerte = static_cast<std::int32_t>(s.OrdinatenWerte.size());
        // Percent transmittance becomes absorbance: 100 gives 0 and 10 gives 1. Zero and negative
        // values have no logarithm, so they become 5.
        for (double& v : s.OrdinatenWerte)
            v = v <= 1e-10 ? 5.0 : -std::log10(v / 100);
        // n values span n - 1 steps: 400 to 700 nm with 301 values gives 1 nm.
        s.dX = floatDivide(last - first, static_cast<double>(s.AnzahlWerte) - 1);
        list.push_back(std::move(spek));
    }
}

} // namespace ardeno
