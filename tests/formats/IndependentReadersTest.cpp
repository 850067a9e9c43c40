// The JCAMP-DX and SPC exports read by readers of other authors (the node packages pinned in
// tests/npm, installed into the build folder by scripts/test.sh): each must find the points,
// the x range, the values and the units the program wrote. Without node or the packages the
// test is skipped.

#include "formats/ExportValues.h"
#include "formats/JcampWriter.h"
#include "formats/OpenPipeline.h"
#include "formats/SpcWriter.h"

#include "core/Axes.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Text.h"

#include "support/IndependentReaders.h"
#include "support/Records.h"
#include "support/SampleSpectra.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace ardeno;

namespace {

// How the readers name the units the exports write for the program's unit codes.
struct UnitNames {
    const char* jcamp;
    const char* spc;
};
const std::map<int, UnitNames> xUnitNames = {
    {xunit::Nanometer, {"NANOMETERS", "Nanometers (nm)"}},
    {xunit::Wavenumber, {"1/CM", "Wavenumber (cm-1)"}},
    {xunit::ElectronVolt, {"eV", "eV"}},
    {xunit::Micrometer, {"MICROMETERS", "Arbitrary"}},
    {xunit::RamanShift, {"1/CM", "Raman Shift (cm-1)"}},
    {xunit::KiloElectronVolt, {"keV", "eV"}}, // SPC holds electron volts
    {xunit::TeraHertz, {"THZ", "Arbitrary"}},
    {xunit::Pixel, {"PIXELS", "Arbitrary"}},
};
const std::map<int, UnitNames> yUnitNames = {
    {yunit::Transmittance, {"TRANSMITTANCE", "Transmission"}},
    {yunit::Absorbance, {"ABSORBANCE", "Absorbance"}},
    {yunit::Epsilon, {"EPSILON", "Extinction Coeff. [K]"}},
    {yunit::LogEpsilon, {"LOGARITHM EPSILON", "Extinction Coeff. [K]"}},
    {yunit::Intensity, {"ARBITRARY UNITS", "Relative Intensity"}},
    {yunit::Reflectance, {"REFLECTANCE", "Reflectance"}},
    {yunit::Log1R, {"LOG(1/R)", "Log(1/R)"}},
    {yunit::KubelkaMunk, {"KUBELKA-MUNK", "Kubelka-Monk"}},
    {yunit::Counts, {"COUNTS", "Counts"}},
    {yunit::CountsPerSecond, {"COUNTS/SEC", "Counts"}},
    {yunit::ArbitraryUnits, {"ARBITRARY UNITS", "Arbitrary Intensity"}},
    {yunit::TransmittancePercent, {"TRANSMITTANCE", "Transmission"}},
    {yunit::ReflectancePercent, {"REFLECTANCE", "Reflectance"}},
};

// One written file and what a reader must find in it.
struct Written {
    std::string path, what;
    std::size_t count = 0;
    double firstX = 0, lastX = 0;
    std::vector<double> y; // the values the file holds, in file order
    std::string xUnit, yUnit;
    std::string title, date; // empty: not compared
};

// The y values of a JCAMP-DX text's (X++(Y..Y)) table: every number after a line's x, times
// the YFACTOR. A number in exponent form is a failure: its E is a compressed-data character.
std::vector<double> jcampTableValues(const std::string& text)
{
    std::vector<double> y;
    double factor = 1;
    if (const auto f = text.find("##YFACTOR= "); f != std::string::npos) {
        const char* p = text.data() + f + 11;
        std::from_chars(p, text.data() + text.size(), factor);
    }
    auto at = text.find("##XYDATA=");
    at = text.find('\n', at);
    while (at != std::string::npos && at + 1 < text.size() && text.compare(at + 1, 2, "##") != 0) {
        const auto end = text.find('\n', at + 1);
        const std::string line = text.substr(at + 1, end - at - 1);
        const char* p = line.data();
        const char* const stop = p + line.size();
        bool first = true;
        while (p < stop) {
            while (p < stop && (*p == ' ' || *p == '\r'))
                ++p;
            if (p == stop)
                break;
            double v = 0;
            const auto r = std::from_chars(p, stop, v, std::chars_format::fixed);
            if (r.ec != std::errc() || (r.ptr < stop && *r.ptr != ' ' && *r.ptr != '\r')) {
                ADD_FAILURE() << "not a number in the table: " << line;
                return y;
            }
            if (!first)
                y.push_back(v * factor);
            first = false;
            p = r.ptr;
        }
        at = end;
    }
    return y;
}

// The y values of a single-subfile SPC file: floats after the file and subfile headers.
std::vector<double> spcValues(const std::vector<std::uint8_t>& bytes, std::size_t n)
{
    std::vector<double> y(n);
    constexpr std::size_t first = 512 + 32;
    if (bytes.size() < first + 4 * n) {
        ADD_FAILURE() << "SPC file shorter than its values";
        return {};
    }
    for (std::size_t i = 0; i < n; ++i) {
        float v = 0;
        std::memcpy(&v, bytes.data() + first + 4 * i, 4); // little-endian, as the file
        y[i] = v;
    }
    return y;
}

class IndependentReaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString missing = test::independentReadersMissing(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(dir_.isValid());
    }

    std::string path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)).toStdString(); }

    // Writes s as JCAMP-DX; names: compare the title too.
    void addJcamp(const Spek_Type& s, const std::string& name, bool names)
    {
        const std::size_t n = valueCountToSave(s);
        std::string text;
        appendJcampBlock(text, s, test::axes(s.xachse, 2));
        writeFileAtomically(path(name), text);
        files_.push_back(Written{path(name), name, n, s.StartX, s.xAt(n - 1), jcampTableValues(text),
                                 xUnitNames.at(s.xachse).jcamp, yUnitNames.at(s.yachse).jcamp,
                                 names ? s.Text1.str() : "", ""});
    }

    // Writes s as SPC; date: the date the reader must give, if any.
    void addSpc(const Spek_Type& s, const std::string& name, bool names, const std::string& date = {})
    {
        const std::size_t n = valueCountToSave(s);
        const std::vector<std::uint8_t> bytes = spcOfSpectrum(s, test::axes(s.xachse, 2)).bytes();
        writeFileAtomically(path(name), std::string(bytes.begin(), bytes.end()));
        const double unit = s.xachse == xunit::KiloElectronVolt ? 1000 : 1;
        const bool raman = s.xachse == xunit::RamanShift || asciiLower(s.Text3.str()).find("raman") != std::string::npos;
        Written w{path(name), name, n, s.StartX * unit, s.xAt(n - 1) * unit, spcValues(bytes, n),
                  raman ? "Raman Shift (cm-1)" : xUnitNames.at(s.xachse).spc, yUnitNames.at(s.yachse).spc,
                  names ? s.Text1.str() : "", date};
        files_.push_back(std::move(w));
    }

    // Reads every written file in one node run and compares.
    void readAndCompare()
    {
        std::vector<std::string> paths;
        for (const Written& w : files_)
            paths.push_back(w.path);
        const std::optional<QJsonArray> found = test::readWithIndependentReaders(paths);
        ASSERT_TRUE(found);
        for (qsizetype k = 0; k < found->size(); ++k)
            compare(files_[static_cast<std::size_t>(k)], (*found)[k].toObject());
    }

    std::vector<Written> files_;

private:
    static void compare(const Written& w, const QJsonObject& r)
    {
        const std::string& what = w.what;
        ASSERT_FALSE(r.contains("error")) << what << ": " << r["error"].toString().toStdString();
        EXPECT_EQ(r["xUnit"].toString().toStdString(), w.xUnit) << what;
        EXPECT_EQ(r["yUnit"].toString().toStdString(), w.yUnit) << what;
        ASSERT_EQ(r["count"].toInteger(), static_cast<qint64>(w.count)) << what;
        EXPECT_EQ(r["xCount"].toInteger(), static_cast<qint64>(w.count)) << what;
        // A reader may give the points in rising x whatever the file's order.
        const double rf = r["firstX"].toDouble(), rl = r["lastX"].toDouble();
        const bool reversed = std::abs(rf - w.lastX) + std::abs(rl - w.firstX) < std::abs(rf - w.firstX) + std::abs(rl - w.lastX);
        const double xTolerance = 1e-6 * std::max(std::abs(w.firstX), std::abs(w.lastX));
        EXPECT_NEAR(reversed ? rl : rf, w.firstX, xTolerance) << what << " first x";
        EXPECT_NEAR(reversed ? rf : rl, w.lastX, xTolerance) << what << " last x";
        const QJsonArray y = r["y"].toArray();
        ASSERT_EQ(w.y.size(), w.count) << what;
        double scale = 0;
        for (const double v : w.y)
            scale = std::max(scale, std::abs(v));
        int wrong = 0;
        for (std::size_t i = 0; i < w.count && wrong < 3; ++i) {
            const double got = y[static_cast<qsizetype>(reversed ? w.count - 1 - i : i)].toDouble();
            const double want = w.y[i];
            if (std::abs(got - want) > 1e-6 * std::abs(want) + 1e-12 * scale) {
                ADD_FAILURE() << what << " y of point " << i << ": read " << got << ", written " << want;
                ++wrong;
            }
        }
        if (!w.title.empty()) {
            EXPECT_EQ(r["title"].toString().toStdString(), w.title) << what;
        }
        if (!w.date.empty()) {
            EXPECT_EQ(r["date"].toString().toStdString(), w.date) << what;
        }
    }

    QTemporaryDir dir_;
};

// A spectrum of every x and y unit, JCAMP-DX in both decimal separators and SPC.
TEST_F(IndependentReaders, EveryUnitCodeIsReadAsWritten)
{
    for (const char separator : {'.', ','}) {
        test::ScopedSeparators sep(separator);
        for (const auto& [x, xNames] : xUnitNames) {
            for (const auto& [y, yNames] : yUnitNames) {
                const bool wavenumbers = x == xunit::Wavenumber || x == xunit::RamanShift;
                SpekPtr s = test::record(x, y, wavenumbers ? 4000.0 : 2.5, wavenumbers ? -2.0 : 0.125,
                                         {0.1, 0.35, 1.2, 0.9, 0.4, 0.05, 0.2, 0.3, 0.6, 0.7, 0.8, 0.15});
                s->Konzentration = 0.01;
                s->BelichtungsZeit = 250;
                s->Datum = "12.03.2021 10:15:30";
                const std::string name = "x" + std::to_string(x) + "y" + std::to_string(y);
                addJcamp(*s, name + (separator == '.' ? "point" : "comma") + ".dx", true);
                if (separator == '.')
                    addSpc(*s, name + ".spc", true, "2021-03-12T10:15:00.000Z");
            }
        }
    }
    readAndCompare();
}

// Sample files of both formats, loaded and written again in both.
TEST_F(IndependentReaders, SampleFilesWrittenAgainAreReadAsWritten)
{
    const std::string root = test::samplesDir();
    if (root.empty())
        GTEST_SKIP() << "no sample folder";
    test::ScopedPrompts prompts;
    for (const test::SampleSpectrum& sample : test::sampleSpectra(root)) {
        const Spek_Type& s = *sample.spectrum;
        const std::string name = sample.folder + "-" + sample.path.filename().string();
        addJcamp(s, name + ".dx", false);
        addSpc(s, name + ".spc", false);
    }
    ASSERT_FALSE(files_.empty());
    readAndCompare();
}

} // namespace
