/*
 * Saves two small spectra and their chart through SaveSpectrumListToFile under many file names,
 * then checks the files written, the error raised and the list of recent files. The view handed to
 * the saver holds pointers to the fixture's chart, axes and spectra, so a test can change these
 * after set-up and the next save sees the change. Reading back through LoadSpectrumListFromFile or
 * QImage confirms content and size.
 */
#include "formats/SaveDispatcher.h"

#include "formats/MRUListing.h"
#include "formats/OpenPipeline.h"
#include "formats/TqdFile.h"

#include "core/Axes.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Options.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartParts.h"

#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <filesystem>
#include <string>

using namespace ardeno;

namespace {

class SaveDispatcherTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    platform::chart::Chart chart;
    Achsdata achsen = test::axes(1, 2);
    SpekList spectra;
    SaveView view{&chart, &achsen, &spectra};
    TMRUList recent;

    void SetUp() override
    {
        recent.MaxItems = 10;
        chart.resize(500, 300);
        // Record and series get the same points. Starting at 400 and 401 the two overlap, so at
        // 402 they give 0.3 and 0.2.
        for (double start : {400.0, 401.0}) {
            spectra.push_back(test::record(1, 2, start, 1, {0.1, 0.2, 0.3, 0.4, 0.5}));
            auto* s = chart.addSeries();
            s->setData({start, start + 1, start + 2, start + 3, start + 4}, {0.1, 0.2, 0.3, 0.4, 0.5});
        }
    }
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    void save(const std::string& name, const SaveView& v) { SaveSpectrumListToFile(spectra, path(name), v, &recent); }
    void save(const std::string& name) { save(name, view); }
};

TEST_F(SaveDispatcherTest, OwnListFilesInAnyLetterCaseAreWrittenAndRemembered)
{
    for (const char* name : {"spectra.tqd", "spectra2.TQD", "spectra.qel"}) {
        save(name);
        EXPECT_EQ(LoadSpectrumListFromFile(path(name)).size(), 2u) << name;
        // The newest name is at index 0.
        EXPECT_EQ(recent.GetString(0), path(name));
    }
    EXPECT_EQ(recent.Count(), 3);
}

TEST_F(SaveDispatcherTest, TablesAndImagesAreNotRemembered)
{
    for (const char* name : {"a.b.csv", "t.dat", "p.png", "p.bmp", "p.svg", "p.pdf", "p.eps", "p.emf", "p.wmf"}) {
        save(name);
        EXPECT_TRUE(fileExists(path(name))) << name;
    }
    EXPECT_EQ(recent.Count(), 0);
    EXPECT_EQ(LoadSpectrumListFromFile(path("a.b.csv")).size(), 2u);
}

TEST_F(SaveDispatcherTest, PngHasTheExportSizeAndBmpTheChartsSize)
{
    save("p.png");
    save("p.bmp");
    // The PNG size does not depend on the chart, which SetUp made 500 by 300; the BMP follows it.
    EXPECT_EQ(QImage(QString::fromStdString(path("p.png"))).size(), QSize(2000, 1000));
    EXPECT_EQ(QImage(QString::fromStdString(path("p.bmp"))).size(), QSize(500, 300));
}

TEST_F(SaveDispatcherTest, AnImageNeedsNoSpectraButATableDoes)
{
    spectra.clear();
    save("empty.png");
    EXPECT_TRUE(fileExists(path("empty.png")));
    EXPECT_THROW(save("empty.csv"), Error);
    EXPECT_FALSE(fileExists(path("empty.csv")));
}

TEST_F(SaveDispatcherTest, NamesThatCannotBeWrittenAreNamedInAnErrorAndCreateNoFile)
{
    struct Case {
        const char* name;
        std::string_view why;
        bool withView = true;
    } cases[] = {
        {"plot.tif", UnknownSaveFormatText}, {"data.jdx", UnknownSaveFormatText},
        {"data.txt", UnknownSaveFormatText}, {"noextension", UnknownSaveFormatText},
        {"dir.d/noextension", UnknownSaveFormatText}, {"data.nir", NoSpectraViewText, false},
        {"plot.png", NoSpectraViewText, false}, {"table.dat", NoSpectraViewText, false},
    };
    // The folder must exist, so that the save fails over the name and not over a missing path; its
    // dot must not count as an extension.
    std::filesystem::create_directory(path("dir.d"));
    for (const Case& c : cases) {
        try {
            save(c.name, c.withView ? view : SaveView{});
            ADD_FAILURE() << c.name;
        } catch (const Error& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(path(c.name)), std::string::npos) << text;
            EXPECT_NE(text.find(c.why), std::string::npos) << text;
        }
        EXPECT_FALSE(fileExists(path(c.name))) << c.name;
    }
}

TEST_F(SaveDispatcherTest, AFailingWriterLeavesThePreviousFile)
{
    writeFileAtomically(path("t.dat"), std::string_view("previous"));
    // A step of zero makes the table writer fail. The old file must survive whole: "previous" is 8
    // bytes.
    spectra[0]->dX = 0;
    spectra[1]->dX = 0;
    EXPECT_THROW(save("t.dat"), Error);
    EXPECT_EQ(readWholeFile(path("t.dat")).size(), 8u);
}

TEST_F(SaveDispatcherTest, DatUsesTheChartsXRangeAndTheStepOption)
{
    options().ASCII_Schrittweite = 0;
    chart.bottomAxis().setAutomatic(false);
    chart.bottomAxis().setMinMax(400, 403);
    save("t.dat");
    const std::vector<std::uint8_t> bytes = readWholeFile(path("t.dat"));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "Wavelength [nm]\tWavenumbers [1/cm]\tsample\tsample");
    // The wavenumber is 1e7 / 402 = 24875.62. The spectrum from 400 is at its third value there,
    // the one from 401 at its second.
    EXPECT_NE(text.find("\r\n402.000\t24875.62\t0.3\t0.2\r\n"), std::string::npos) << text;
    // Sets 1 for the tests that follow, as options() is shared state.
    options().ASCII_Schrittweite = 1;
}

} // namespace
