// Spectra written without a question: several spectra in one SPC or JCAMP-DX file, one
// spectrum of a list in every format, and what is refused.

#include "formats/BatchExport.h"

#include "formats/OpenPipeline.h"
#include "formats/SpcIo.h"
#include "formats/SpcWriter.h"

#include "core/Axes.h"
#include "core/Errors.h"
#include "core/FileIO.h"

#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

using namespace ardeno;

namespace {

// Each test gets a new fixture, so it starts with an empty directory and an empty list. The axes
// carry the same units as the records that spectra() makes.
class BatchExport : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::ScopedPrompts prompts;
    Achsdata achsen = test::axes(xunit::Nanometer, yunit::Absorbance);
    SpekList list;

    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    // n spectra "s0".. on 400 + 2 k nm, five values each.
    void spectra(int n)
    {
        // The first value of each spectrum is its index, so a test can tell from the values alone
        // which spectrum was written, whatever happens to the title.
        for (int k = 0; k < n; ++k) {
            list.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400, 2, {1.0 * k, 1, 2, 3, 4}));
            list.back()->Text1 = "s" + std::to_string(k);
        }
    }
    // Hands out the one reader of the fixture. The next call opens another file in it, so a
    // reference kept from an earlier call then shows the new file.
    SpcIo& spc(const std::string& name)
    {
        io_.OpenFile(path(name));
        return io_;
    }

private:
    SpcIo io_;
};

} // namespace

TEST_F(BatchExport, SpcOfSeveralSpectraCarriesTheirZValues)
{
    const struct {
        const char* name;
        std::vector<double> zeit, wellenlaenge;
        int zType;
        std::vector<float> zStarts;
        float zIncrement;
    } cases[] = {
        {"time series", {10, 20, 30}, {-1, -1, -1}, 4, {10, 20, 30}, 0},
        {"excitation series", {-1, -1}, {350, 360}, 3, {350, 350}, 10},
        {"plain", {-1, -1}, {-1, -1}, 0, {0, 1}, 0},
    };
    // A -1 marks a time or wavelength that is not set. Times give z type 4 with a start for each
    // subfile, and wavelengths give type 3. There the start stays 350 in both subfiles and the
    // increment of 10 leads to 360. With neither set, the type is 0 and the starts count 0, 1.
    for (const auto& c : cases) {
        // The fixture lasts for all three cases, so the spectra of the previous case have to go
        // first.
        list.clear();
        spectra(static_cast<int>(c.zeit.size()));
        for (std::size_t k = 0; k < list.size(); ++k) {
            list[k]->Zeit = c.zeit[k];
            list[k]->Wellenlaenge = c.wellenlaenge[k];
        }
        // With true and -1 the whole list is written; the tests of a single spectrum pass false
        // and its index.
        SaveSpectraBatch(list, path("multi.spc"), true, -1, achsen, nullptr);
        SpcIo& io = spc("multi.spc");
        ASSERT_EQ(io.NumSubfiles(), static_cast<int>(list.size())) << c.name;
        EXPECT_EQ(io.ZType(), c.zType) << c.name;
        for (int k = 0; k < io.NumSubfiles(); ++k) {
            io.SetSubFileIndex(k);
            EXPECT_EQ(io.ZStart(), c.zStarts[static_cast<std::size_t>(k)]) << c.name << " " << k;
            EXPECT_EQ(io.YPoints()[0], static_cast<float>(k)) << c.name;
        }
        // An increment is compared only where one is expected; the 0 in the other rows means that
        // it is not checked.
        if (c.zIncrement != 0) {
            EXPECT_EQ(io.ZIncrement(), c.zIncrement) << c.name;
        }
        EXPECT_NE(io.LogText(true).find("Name=multi.spc"), std::string::npos) << c.name;
    }
}

TEST_F(BatchExport, SpcOfUnequalGridsIsRefusedWithAMessage)
{
    spectra(2);
    list[1]->StartX = 400.4; // one part in a thousand
    SaveSpectraBatch(list, path("unequal.spc"), true, -1, achsen, nullptr);
    // The refusal comes as one message and no file, not as an exception.
    EXPECT_FALSE(std::filesystem::exists(path("unequal.spc")));
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], SpcSameDimensionsText);
    // Pixel axes from 0 are equal grids.
    for (const SpekPtr& s : list) {
        s->xachse = xunit::Pixel;
        s->StartX = 0;
        s->dX = 1;
    }
    SaveSpectraBatch(list, path("pixels.spc"), true, -1, achsen, nullptr);
    EXPECT_TRUE(std::filesystem::exists(path("pixels.spc")));
}

TEST_F(BatchExport, JcampLinkFileHoldsOneNumberedBlockPerSpectrum)
{
    spectra(3);
    SaveSpectraBatch(list, path("link.dx"), true, -1, achsen, nullptr);
    const std::vector<std::uint8_t> b = readWholeFile(path("link.dx"));
    const std::string text(b.begin(), b.end());
    // The title is the file name without its directory, and BLOCKS has to match the number of
    // spectra written.
    EXPECT_TRUE(text.starts_with("##TITLE= link.dx\r\n##DATA TYPE= LINK\r\n##BLOCKS= 3\r\n")) << text.substr(0, 80);
    for (int k = 1; k <= 3; ++k)
        EXPECT_NE(text.find("##BLOCK_ID= " + std::to_string(k) + "\r\n"), std::string::npos) << k;
    EXPECT_TRUE(text.ends_with("##END= \r\n"));
    // Reading the file back shows that the blocks keep the order of the list: the third is "s2"
    // with the first value 2.
    const SpekList back = LoadSpectrumListFromFile(path("link.dx"));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2]->Text1.str(), "s2");
    EXPECT_EQ(back[2]->OrdinatenWerte[0], 2);
}

TEST_F(BatchExport, OneSpectrumOfTheListInEveryFormat)
{
    spectra(5);
    for (const char* name : {"one.spc", "one.dx", "one.csv", "one.tqd", "one.nir"}) {
        // The index counts from 0, so 2 picks the third of the five spectra, "s2".
        SaveSpectraBatch(list, path(name), false, 2, achsen, nullptr);
        const SpekList back = LoadSpectrumListFromFile(path(name));
        ASSERT_EQ(back.size(), 1u) << name;
        // It is enough that the title contains the name, so a format may put other text around it.
        EXPECT_NE(back[0]->Text1.str().find("s2"), std::string::npos) << name << ": " << back[0]->Text1.str();
        EXPECT_EQ(back[0]->OrdinatenWerte[0], 2) << name;
    }
    const std::vector<std::uint8_t> dx = readWholeFile(path("one.dx"));
    EXPECT_EQ(std::string(dx.begin(), dx.end()).find("##DATA CLASS="), std::string::npos);
    // Other extensions write nothing; an index outside the list is an error.
    for (const char* name : {"one.jdx", "one.txt"}) {
        SaveSpectraBatch(list, path(name), false, 2, achsen, nullptr);
        EXPECT_FALSE(std::filesystem::exists(path(name))) << name;
    }
    // Five spectra have the indexes 0 to 4, so 5 is the first one outside the list.
    EXPECT_THROW(SaveSpectraBatch(list, path("x.spc"), false, 5, achsen, nullptr), ListIndexError);
    SpekList none;
    EXPECT_THROW(SaveSpectraBatch(none, path("x.spc"), true, -1, achsen, nullptr), Error);
}
