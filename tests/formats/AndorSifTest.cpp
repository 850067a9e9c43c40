// Andor SIF files through the simulated reader library: axis texts, frames, the library's
// failures (injected per call), damaged files, and the shared samples against the values of an
// independent reader.

#include "formats/AndorSifReader.h"
#include "formats/OpenPipeline.h"

#include "core/Bytes.h"
#include "core/Errors.h"
#include "platform/VendorLibrary.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ardeno;

namespace {

// A SIF file as the camera software writes it, with the parts the library reads.
struct SifFixture {
    // With these defaults the structure line ends in "1 3 1 18 6", where 18 = 3 x 6. The
    // damaged-file test searches for exactly that text, so changing either number breaks its
    // replacements.
    int frames = 3, pixels = 6;
    std::string xText = "Wavelength", yText = "Counts";
    int xType = 2;
    // Coefficients of the calibration polynomial, constant term first. Pixels count from 1, so the
    // defaults put the six pixels at 502, 504 and so on up to 512.
    double c[4] = {500, 2, 0, 0};
    // Kept as text so that they reach the header unchanged. The reader is expected to return the
    // exposure times 1000 (0.1 becomes 100) and to multiply the cycle by the frame index.
    std::string exposure = "0.1", cycle = "2.5";
    // Written as one raw byte, not as a digit; the value 4 makes the reader refuse the file as an
    // image.
    char readPattern = 0;
    // Seconds since 1970, which is Fri Sep 8 13:03:52 2017 in UTC.
    std::int64_t time = 1504875832;

    // Frame and pixel can be read off the value: frame 2, pixel index 5 gives 26. Small whole
    // numbers are exact in single precision, so the tests can compare them without a tolerance.
    static float value(int frame, int k) { return static_cast<float>(10 * frame + k + 1); }

    std::string text() const
    {
        std::ostringstream s;
        s << "Andor Technology Multi-Channel File\n65538 1\n";
        // Streaming a char writes a single raw byte, so '\0' and '\2' are binary fields between
        // decimal ones. As string literals the zero bytes would be lost.
        s << "65567 0 0 1 " << time << " -50 " << '\0' << ' ' << '\0' << ' ' << '\0' << ' ' << '\2' << ' ' << '\0'
          << " 0 " << exposure << " 0.2 0.2 1 " << '\0' << ' ' << cycle << " 3e-08 0 1 20 0 0 0 0 0 " << readPattern
          << ' ' << '\0' << " 256 0 4 1 0 0 0 0 0 0 0 0 4.33e-06 0 1 10386\n";
        s << "DU401_BV \n 1024 1 8\ntest.sif \n";
        s << "65538 4\nuser\n";
        s << "65538 " << '\1' << ' ' << '\2' << ' ' << '\3' << ' ' << '\0' << " 0.027 0\n";
        s << "65540 1 1 430 1 0 1200.75 500NM\n1 200\n0 SR193i\n\n-1\n";
        // Without the cast the int would be printed as a digit instead of a raw byte.
        s << "65540 " << static_cast<char>(xType) << ' ' << '\0' << ' ' << '\1' << ' ' << '\0' << ' ' << '\1' << ' '
          << '\0' << '\n';
        // 17 significant digits let each double be read back exactly.
        s.precision(17);
        s << c[0] << ' ' << c[1] << ' ' << c[2] << ' ' << c[3] << "\n0 1 0 0\n0 1 0 0\n422\n13\n13\n1\n";
        // Each axis text is preceded by its length and ends without a line break, so the next
        // count follows it directly. Taking size() keeps the count right when a test changes a
        // text; 12 is the length of "Pixel number".
        s << xText.size() << '\n' << xText << yText.size() << '\n' << yText << "12\nPixel number";
        s << "65541 1 " << pixels << ' ' << pixels << " 1 " << frames << " 1 " << frames * pixels << ' ' << pixels
          << '\n';
        s << "65538 1 1 " << pixels << " 1 1 1 0\n";
        for (int f = 0; f < frames; ++f)
            s << "         0\n";
        s << "0\n";
        // The values follow the header as little-endian floats, all pixels of one frame before the
        // next frame.
        ByteWriter data;
        for (int f = 0; f < frames; ++f)
            for (int k = 0; k < pixels; ++k)
                data.f32le(value(f, k));
        // Built from a range of bytes because the data contain zeros: 1.0f starts with two zero
        // bytes, where a C string would end.
        s << std::string(data.buffer().begin(), data.buffer().end());
        s << "0\n0\n0\n0\n";
        return s.str();
    }
};

// Gives each test an empty folder, captured prompts and no injected failure. The variable
// ARDENO_SIM_SIF is cleared before and after, so a failure chosen by one test does not reach
// another. The time zone is fixed to UTC because the date is compared as text.
class AndorSif : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::ScopedPrompts prompts;

    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        ::unsetenv("ARDENO_SIM_SIF");
    }
    void TearDown() override { ::unsetenv("ARDENO_SIM_SIF"); }

    std::string write(const std::string& bytes, const std::string& name = "cam.sif")
    {
        const std::string path = dir.path().toStdString() + "/" + name;
        // Binary mode keeps the raw bytes as they are. The temporary stream is destroyed at the
        // end of this statement, so the file is closed before a caller opens the path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

} // namespace

// Both texts take part in the method: "Wavelength" gives 4 with counts or intensity but 0 with
// absorbance, reflectance or transmission, while "Wavenumber" gives 3 with intensity and 2 with
// absorbance. An unknown y text such as "Data" gets code 2, the same as absorbance.
TEST(SifAxes, AxisTextsGiveCodesAndMethod)
{
    const struct {
        const char* x;
        const char* unit;
        const char* y;
        int xachse, yachse, methode;
    } cases[] = {
        {"Raman shift", "", "Counts", 5, 9, 3},
        {"Raman shift nm", "", "Counts", 5, 9, 3}, // "RAMAN" wins over "NM"
        {"Wavelength", "", "Counts", 1, 9, 4},
        {"Wavelength nm", "", "Intensity", 1, 5, 4},
        {"Wavenumber", "", "Intensity", 2, 5, 3},
        {"Wavenumber", "", "Absorbance", 2, 2, 2},
        {"Pixel number", "", "Counts", 8, 9, 0},
        {"Pixel number", "nm", "Counts", 1, 9, 4}, // the unit decides last
        {"Wavelength", "", "Absorbance Transmission", 1, 1, 0}, // the later test wins
        {"Wavelength", "", "Intensity (a.u.)", 1, 5, 4},
        {"Wavelength", "", "Data", 1, 2, 0},
        {"Wavelength", "", "Sample %T ", 1, 12, 0},
        {"Wavelength", "", "Reflectance", 1, 6, 0},
        {"Wavelength", "", "Sample %RC ", 1, 13, 0},
    };
    for (const auto& c : cases) {
        const SifAxes a = sifAxes(c.x, c.unit, c.y);
        EXPECT_EQ(a.xachse, c.xachse) << c.x << " / " << c.y;
        EXPECT_EQ(a.yachse, c.yachse) << c.x << " / " << c.y;
        EXPECT_EQ(a.methode, c.methode) << c.x << " / " << c.y;
    }
}

TEST_F(AndorSif, FramesBecomeSpectraOnTheCalibratedAxis)
{
    SifFixture f;
    const std::string path = write(f.text());
    const SpekList list = LoadSpectrumListFromFile(path);
    EXPECT_TRUE(prompts->shown.empty());
    ASSERT_EQ(list.size(), 3u);
    for (std::size_t r = 0; r < list.size(); ++r) {
        const Spek_Type& s = *list[r];
        EXPECT_EQ(s.Typ, 57);
        EXPECT_EQ(s.Text4, "ANDOR_bin");
        // The number in the name counts from 1, while the time below counts from frame 0: 0, 2.5
        // and 5.
        EXPECT_EQ(s.Text1, "cam - subfile " + std::to_string(r + 1));
        EXPECT_EQ(s.DateiName, path);
        EXPECT_EQ(s.Datum, "Fri Sep  8 13:03:52 2017");
        EXPECT_DOUBLE_EQ(s.Zeit, 2.5 * static_cast<double>(r));
        EXPECT_DOUBLE_EQ(s.BelichtungsZeit, 100);
        EXPECT_EQ(s.xachse, 1);
        EXPECT_EQ(s.yachse, 9);
        EXPECT_EQ(s.Methode, 4);
        // x of pixel p = 500 + 2p.
        EXPECT_EQ(s.AnzahlWerte, 6);
        EXPECT_DOUBLE_EQ(s.StartX, 502);
        EXPECT_DOUBLE_EQ(s.dX, 2);
        EXPECT_DOUBLE_EQ(s.OrdinatenWerte[5], SifFixture::value(static_cast<int>(r), 5));
        // Pixel index 5 holds the largest value of its frame: 6, 16 and 26. For frame 0 this
        // expects log10(20) / 6, about 0.217.
        EXPECT_NEAR(s.cd, std::log10(20.0) / SifFixture::value(static_cast<int>(r), 5), 1e-12);
    }

    // One frame keeps the plain name.
    SifFixture one;
    one.frames = 1;
    EXPECT_EQ(LoadSpectrumListFromFile(write(one.text(), "one.sif")).at(0)->Text1, "one");
}

// Older camera software puts two blanks between some header fields: every run of blanks
// separates fields, before raw byte fields too and before a line end.
TEST_F(AndorSif, RunsOfBlanksSeparateHeaderFields)
{
    const std::string single = SifFixture{}.text();
    const auto doubled = [](std::string_view part) {
        std::string out;
        for (const char c : part)
            out += c == ' ' ? std::string("  ") : std::string(1, c);
        return out;
    };
    // Every blank of the header but those of the title line and the counted axis text.
    const std::size_t title = single.find('\n') + 1, text = single.find("Pixel number"),
                      data = single.rfind("         0\n") + 11 + 2;
    // The float bytes are copied unchanged, since a data byte equal to a blank would be doubled
    // and shift the values after it. They start after the last frame line of 11 characters and the
    // two of "0\n". "Pixel number" stays single too, or its count of 12 would be wrong.
    const std::string wide = single.substr(0, title) + doubled(std::string_view(single).substr(title, text - title)) +
                             "Pixel number" +
                             doubled(std::string_view(single).substr(text + 12, data - text - 12)) + single.substr(data);
    ASSERT_NE(wide.find("-50  \0  \0"), std::string::npos);
    const SpekList list = LoadSpectrumListFromFile(write(wide, "wide.sif"));
    // The streamed message is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
    ASSERT_EQ(list.size(), 3u);
    const Spek_Type& s = *list[2];
    EXPECT_EQ(s.Datum, "Fri Sep  8 13:03:52 2017");
    EXPECT_DOUBLE_EQ(s.BelichtungsZeit, 100);
    EXPECT_DOUBLE_EQ(s.Zeit, 5);
    EXPECT_EQ(s.yachse, 9);
    EXPECT_DOUBLE_EQ(s.StartX, 502);
    EXPECT_DOUBLE_EQ(s.dX, 2);
    EXPECT_DOUBLE_EQ(s.OrdinatenWerte[5], SifFixture::value(2, 5));
}

TEST_F(AndorSif, FallingCalibrationsFollowTheAxisDirection)
{
    // The x values fall from 598 at pixel 1 to 588 at pixel 6. A wavelength axis is expected to
    // rise, so the spectrum is turned round: it starts at 588 with the last pixel's value.
    SifFixture wavelength;
    wavelength.frames = 1;
    wavelength.c[0] = 600;
    wavelength.c[1] = -2;
    const SpekList up = LoadSpectrumListFromFile(write(wavelength.text(), "up.sif"));
    ASSERT_EQ(up.size(), 1u);
    EXPECT_DOUBLE_EQ(up[0]->StartX, 588);
    EXPECT_DOUBLE_EQ(up[0]->dX, 2);
    EXPECT_DOUBLE_EQ(up[0]->OrdinatenWerte[0], SifFixture::value(0, 5));

    // The copy keeps the start of 600 and the single frame. Its calibration rises from 602 to 612,
    // but a wavenumber axis is expected to fall, so here too the last pixel comes first.
    SifFixture wavenumber = wavelength;
    wavenumber.xText = "Wavenumber";
    wavenumber.xType = 3;
    wavenumber.c[1] = 2;
    const SpekList down = LoadSpectrumListFromFile(write(wavenumber.text(), "down.sif"));
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0]->xachse, 2);
    EXPECT_DOUBLE_EQ(down[0]->StartX, 612);
    EXPECT_DOUBLE_EQ(down[0]->dX, -2);
    EXPECT_DOUBLE_EQ(down[0]->OrdinatenWerte[0], SifFixture::value(0, 5));
}

TEST_F(AndorSif, LibraryFailuresShowTheirMessageAndAppendNothing)
{
    const std::string path = write(SifFixture{}.text());
    const struct {
        // Name of the library call that the simulation lets fail. "absent" names no call; it must
        // lead to the same message as a failing IsDataSourcePresent.
        const char* inject;
        const char* text;
    } cases[] = {
        {"SetFileAccessMode", "Could not set file access mode:"},
        {"ReadFromFile", "Could not open File:"},
        {"IsDataSourcePresent", "No data source contained:"},
        {"absent", "No data source contained:"},
        {"GetNumberFrames", "Could not get number of frames:"},
        {"GetFrameSize", "Could not get frame size :"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, hiding the fixture's, so the comparison sees the message of
        // this case alone.
        test::ScopedPrompts shown;
        ::setenv("ARDENO_SIM_SIF", c.inject, 1);
        EXPECT_TRUE(LoadSpectrumListFromFile(path).empty()) << c.inject;
        EXPECT_EQ(shown->shown, (std::vector<std::string>{std::string(c.text) + "\r\n" + path})) << c.inject;
    }
    // Failures after the frames are counted are read errors.
    for (const char* inject : {"GetPixelCalibration", "GetFrame"}) {
        ::setenv("ARDENO_SIM_SIF", inject, 1);
        // The list is passed in rather than returned, so it can still be inspected after the
        // exception: a failure part way must leave no frames behind.
        SpekList list;
        EXPECT_THROW(LoadSpectrumListInto(list, path), ReadError) << inject;
        EXPECT_TRUE(list.empty());
    }
}

TEST_F(AndorSif, ImagesAndOtherFilesAreRefused)
{
    SifFixture image;
    image.readPattern = 4;
    const std::string imagePath = write(image.text(), "image.sif");
    EXPECT_TRUE(LoadSpectrumListFromFile(imagePath).empty());
    const std::string other = write("Princeton header", "other.sif");
    EXPECT_TRUE(LoadSpectrumListFromFile(other).empty());
    // Both refusals land in the fixture's capture in the order of the calls. The path stands at
    // the end of the first message and at the start of the second.
    EXPECT_EQ(prompts->shown, (std::vector<std::string>{
                                  "This type of Andor data file is not yet recognized :\r\n" + imagePath,
                                  other + "\r\n\r\nis no recognized Andor *.sif file!!",
                              }));
}

TEST_F(AndorSif, DamagedFilesCannotBeOpened)
{
    // Cutting 20 bytes off this text removes the 8 bytes of closing lines and 12 bytes of data,
    // which is three values.
    const std::string whole = SifFixture{}.text();
    SifFixture badCalibration;
    // The stream writes this as the text "nan" in the calibration line, leaving the rest of the
    // file intact.
    badCalibration.c[2] = std::nan("");
    std::string noData = whole.substr(0, whole.find("         0\n"));
    std::string badStructure = whole;
    badStructure.replace(badStructure.find(" 1 18 6\n"), 8, " 1 99 6\n"); // total != frames x size
    std::string hugeFrames = whole;
    // The total agrees with frames x size (2147483647 x 6 = 12884901882), so the consistency that
    // badStructure breaks holds here. The count has to be refused because the file holds far fewer
    // values, and the product does not fit in 32 bits.
    hugeFrames.replace(hugeFrames.find("1 3 1 18 6\n"), 11, "1 2147483647 1 12884901882 6\n");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cutInData", whole.substr(0, whole.size() - 20)},
        {"cutInHeader", whole.substr(0, 300)},
        {"noData", noData},
        {"badStructure", badStructure},
        {"hugeFrames", hugeFrames},
        {"badCalibration", badCalibration.text()},
        {"titleOnly", "Andor Technology Multi-Channel File\n"},
    };
    for (const auto& c : cases) {
        test::ScopedPrompts shown;
        const std::string path = write(c.bytes, std::string(c.name) + ".sif");
        SpekList list;
        // Damage in the file ends in a message and a normal return, unlike the injected
        // GetPixelCalibration and GetFrame failures, which throw ReadError.
        EXPECT_NO_THROW(LoadSpectrumListInto(list, path)) << c.name;
        EXPECT_TRUE(list.empty()) << c.name;
        EXPECT_EQ(shown->shown, (std::vector<std::string>{"Could not open File:\r\n" + path})) << c.name;
    }
}

TEST_F(AndorSif, AMissingLibraryIsAClearError)
{
    // Once loaded, a library stays in the process: the check runs in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the threadsafe style the child process runs this test again from its start, so it writes
    // a file of its own before reaching the statement below.
    const std::string path = write(SifFixture{}.text());
    EXPECT_EXIT(
        {
            QTemporaryDir empty;
            platform::driverFolder() = empty.path().toStdString();
            SpekList list;
            bool clear = false;
            try {
                LoadSpectrumListInto(list, path);
            } catch (const Error& e) {
                // The error has to name the library file. If nothing is thrown, clear stays false
                // and the child exits with 1, which fails the test.
                clear = std::string(e.what()).find("ATSIFIO.dll") != std::string::npos;
            }
            std::_Exit(clear && list.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(AndorSif, Samples)
{
    const std::string dir = test::samplesDir() + "/sif/";
    if (test::samplesDir().empty() || !std::filesystem::exists(dir + "cli-0.sif"))
        GTEST_SKIP() << "no samples";

    // cli-0: the grid values are the linear interpolation of the independent reader's table.
    std::ifstream csv(dir + "cli-0.csv");
    std::string line;
    // Drops the heading line, which std::stod could not convert.
    std::getline(csv, line);
    std::vector<double> wl, counts;
    while (std::getline(csv, line)) {
        const auto comma = line.find(',');
        wl.push_back(std::stod(line.substr(0, comma)));
        counts.push_back(std::stod(line.substr(comma + 1)));
    }
    const SpekList cli = LoadSpectrumListFromFile(dir + "cli-0.sif");
    ASSERT_EQ(cli.size(), 1u);
    const Spek_Type& s = *cli[0];
    ASSERT_EQ(static_cast<std::size_t>(s.AnzahlWerte), wl.size());
    // The table's wavelengths are single-precision values printed with 8 digits.
    EXPECT_NEAR(s.StartX, wl.front(), 1e-4);
    EXPECT_NEAR(s.xAt(wl.size() - 1), wl.back(), 1e-4);
    std::size_t j = 0;
    for (std::size_t k = 0; k < wl.size(); ++k) {
        const double x = s.xAt(k);
        // Moves on to the table interval that contains x. j never goes back, because x and the
        // table both rise. The bound on j + 2 keeps j + 1 valid, so an x slightly beyond the last
        // wavelength is extrapolated from the last interval.
        while (j + 2 < wl.size() && wl[j + 1] < x)
            ++j;
        const double t = (x - wl[j]) / (wl[j + 1] - wl[j]);
        const double expected = counts[j] + t * (counts[j + 1] - counts[j]);
        // Allow the rounding of the table's wavelengths along the slope.
        const double slope = std::abs(counts[j + 1] - counts[j]) / (wl[j + 1] - wl[j]);
        // The three parts allow for relative rounding, for a wavelength error of 1e-4 and for
        // expected values of zero. On a slope of 500 counts per unit the second part alone allows
        // 0.05.
        ASSERT_NEAR(s.OrdinatenWerte[k], expected, 1e-6 * std::abs(expected) + 1e-4 * slope + 1e-9) << k;
    }

    // raman1: one frame of 1024 pixels on the calibration polynomial.
    const SpekList raman = LoadSpectrumListFromFile(dir + "raman1.sif");
    ASSERT_EQ(raman.size(), 1u);
    EXPECT_EQ(raman[0]->AnzahlWerte, 1024);
    // Half a unit of the third decimal, the precision to which the expected ends are given.
    EXPECT_NEAR(raman[0]->StartX, 405.233, 5e-4);
    EXPECT_NEAR(raman[0]->xAt(1023), 454.553, 5e-4);
    EXPECT_DOUBLE_EQ(raman[0]->BelichtungsZeit, 100);

    // Twenty frames of a kinetic series.
    EXPECT_EQ(LoadSpectrumListFromFile(dir + "measurement.sif").size(), 20u);

    // A file cut short: the message, nothing appended.
    const std::string corrupt = test::samplesDir() + "/negative/c0rrupt.sif";
    if (std::filesystem::exists(corrupt)) {
        // A separate capture, so that the count below leaves out prompts from the files loaded
        // earlier.
        test::ScopedPrompts shown;
        EXPECT_TRUE(LoadSpectrumListFromFile(corrupt).empty());
        EXPECT_EQ(shown->shown.size(), 1u);
    }
}
