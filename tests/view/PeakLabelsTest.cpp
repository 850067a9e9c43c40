/*
 * Covers peak labels from text to colour: looking up custom names by position, formatting texts,
 * finding the text of a point, ordering manual peaks, sizing arrows and choosing the text colour.
 * Later tests run the automatic search on synthetic curves and load custom lists from temporary
 * folders. Tests that change the shared options, list or filter first create a LabelState,
 * directly or inside ListFolders, which restores them on leaving.
 */
#include "view/PeakLabels.h"

#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/Options.h"
#include "core/Statistics.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

using namespace ardeno;

namespace {

// Keeps the program-wide custom list, element filter and label options for one test.
struct LabelState {
    // The members copy the current state on construction, so the object must exist before a test
    // changes anything; the destructor also runs when an ASSERT returns early.
    std::vector<TCustomPeak> list = customPeakList();
    std::optional<std::vector<std::string>> filter = elementFilter();
    ProgramOptions opts = options();
    ~LabelState()
    {
        customPeakList() = list;
        elementFilter() = filter;
        options() = opts;
    }
};

SpekPtr makeSpek(double start, double dx, int n, const std::function<double(double)>& f)
{
    SpekPtr s = NewSpek();
    s->StartX = start;
    s->dX = dx;
    s->xachse = xunit::Nanometer;
    s->yachse = yunit::Absorbance;
    for (int i = 0; i < n; ++i)
        s->OrdinatenWerte.push_back(f(start + i * dx));
    s->AnzahlWerte = n;
    return s;
}

Achsdata axes(int ytyp = yunit::Absorbance)
{
    Achsdata a;
    a.XTyp = xunit::Nanometer;
    a.YTyp = static_cast<std::uint8_t>(ytyp);
    return a;
}

double gauss(double x, double centre, double sigma, double height)
{
    return height * std::exp(-0.5 * std::pow((x - centre) / sigma, 2));
}

} // namespace

struct CustomCase {
    const char* name;
    std::vector<TCustomPeak> list;
    std::vector<std::string> filter; // empty: no filter
    double tolerance, position;
    const char* expected;
};

class CustomPeakLabel : public ::testing::TestWithParam<CustomCase> {};

TEST_P(CustomPeakLabel, TakesTheEntriesWithinTheTolerance)
{
    const CustomCase& c = GetParam();
    LabelState keep;
    customPeakList() = c.list;
    if (c.filter.empty())
        elementFilter().reset();
    else
        elementFilter() = c.filter;
    // A leftover text shows that the call overwrites the string, also when nothing matches.
    std::string text = "old";
    CreateCustomPeakLabel(text, c.tolerance, c.position);
    EXPECT_EQ(text, c.expected);
}

const std::vector<TCustomPeak> kHundreds{{100, "A one"}, {200, "B two"}, {300, "C three"}};

// The tolerance is a fraction, not a distance: 0.01 at 199 allows about 2 units, so 200 matches,
// while at 250 it allows about 2.5 and neither 200 nor 300 does. At 372.2, 0.004 allows about 1.5,
// which takes in 371.99 and 372.5 but not 380. The unsorted case expects no text for 100 although
// an entry sits there, so a lookup can be relied on only when the list ascends by position.
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomPeakLabel,
    ::testing::Values(
        CustomCase{"NearestEntryOnly", kHundreds, {}, 0.01, 199, "B two"},
        CustomCase{"NothingWithinTolerance", kHundreds, {}, 0.01, 250, ""},
        CustomCase{"LastEntryOfTheList", kHundreds, {}, 0.01, 301, "C three"},
        CustomCase{"TwoEntriesGiveTwoLines", {{371.99, "Fe I"}, {372.5, "Ca II"}, {380, "Fe I"}}, {}, 0.004, 372.2,
                   "Fe I\rCa II"},
        CustomCase{"ElementFilterSkipsOtherElements", {{371.99, "Fe I"}, {372.5, "Ca II"}}, {"Fe"}, 0.004, 372.2,
                   "Fe I"},
        CustomCase{"UnsortedListMatchesWithinItsRun", {{200, "B"}, {100, "A"}, {201, "C"}}, {}, 0.01, 100, ""},
        CustomCase{"EmptyList", {}, {}, 0.01, 100, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PeakLabelText, FollowsTheLabelType)
{
    LabelState keep;
    customPeakList() = kHundreds;
    elementFilter().reset();
    // These are significant digits: with 4, 532.14 becomes 532.1 and 0.45678 becomes 0.4568.
    options().Plot_Peaklabels_XDigits = 4;
    options().Plot_Peaklabels_YDigits = 4;
    options().Plot_Peaklabels_PosTolerance = 0.01;
    EXPECT_EQ(peakLabelText(0, 532.1, 0.4567, false), "532.1  0.4567");
    // The last argument marks a manual label, which puts x and y on two lines, split by a carriage
    // return.
    EXPECT_EQ(peakLabelText(0, 532.1, 0.4567, true), "532.1  \r0.4567");
    EXPECT_EQ(peakLabelText(1, 532.14, 0.4567, false), "532.1");
    EXPECT_EQ(peakLabelText(2, 532.1, 0.45678, false), "0.4568");
    EXPECT_EQ(peakLabelText(3, 199, 1, false), "B two");
    EXPECT_EQ(peakLabelText(3, 250, 1, false), "");
    EXPECT_EQ(peakLabelText(3, 250, 1, true), "250") << "a manual label falls back to x";
}

TEST(MarkText, FindsEveryLabelOfListsOfAnySize)
{
    for (int n = 1; n <= 17; ++n) {
        std::vector<TPeak> list;
        for (int k = 0; k < n; ++k)
            list.push_back({10 * k + 5, "p" + std::to_string(k)});
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(markTextOf(list, 10 * k + 5), "p" + std::to_string(k)) << "n " << n << " k " << k;
        // Misses before the first label, just after it, and ten points past the last; for n = 3,
        // with labels at 5, 15 and 25, these are 0, 6 and 35.
        for (int i : {0, 6, 10 * n + 5})
            EXPECT_EQ(markTextOf(list, i), "") << "n " << n << " point " << i;
    }
    EXPECT_EQ(markTextOf({}, 3), "");
}

TEST(ManualLabels, StayOrderedByPointIndex)
{
    std::vector<TPeak> peaks{{10, "a"}, {80, "c"}};
    insertManualPeak(peaks, {50, "b"});
    insertManualPeak(peaks, {90, "d"});
    insertManualPeak(peaks, {1, "z"});
    std::vector<int> order;
    for (const TPeak& p : peaks)
        order.push_back(p.posindex);
    EXPECT_EQ(order, (std::vector<int>{1, 10, 50, 80, 90}));
}

struct ArrowCase {
    int labelType, yTyp, height;
    int length, distance;
};

TEST(PeakArrow, PointsDownForTransmittanceAndKeepsItsMinimumLength)
{
    // For type 0 at height 1000 the arrow is a tenth of the height, 100 pixels, either way. At 300
    // a tenth would be 30, so the minimum applies: 40 up or 55 down. The sign gives the direction;
    // y types 1, 6, 12 and 13 point down, with a negative callout distance as well.
    const ArrowCase cases[] = {
        {0, 1, 300, -55, -5},   // transmittance: at least 55 pixels down
        {0, 12, 1000, -100, -5},
        {0, 2, 300, 40, 5},
        {0, 5, 1000, 100, 5},
        {1, 6, 300, -45, -5},
        {1, 13, 1000, -90, -5},
        {2, 2, 300, 25, 5},
        {3, 9, 1000, 90, 5},
    };
    for (const ArrowCase& c : cases) {
        const PeakArrow a = peakArrow(c.labelType, c.yTyp, c.height);
        EXPECT_EQ(a.length, c.length) << c.labelType << " " << c.yTyp << " " << c.height;
        EXPECT_EQ(a.calloutDistance, c.distance);
    }
}

TEST(PeakLabelColours, FollowTheChartBackground)
{
    // The two darker greys give light grey text, white and the lighter grey give black; a
    // background outside the known ones, such as 0x00FF00, keeps the colour passed in.
    EXPECT_EQ(peakLabelTextColour(0x333333, 0x123456), 0xC0C0C0u);
    EXPECT_EQ(peakLabelTextColour(0x808080, 0x123456), 0xC0C0C0u);
    EXPECT_EQ(peakLabelTextColour(0xFFFFFF, 0x123456), 0x000000u);
    EXPECT_EQ(peakLabelTextColour(0xA4A0A0, 0x123456), 0x000000u);
    EXPECT_EQ(peakLabelTextColour(0x00FF00, 0x123456), 0x123456u);
}

TEST(AutomaticPeakLabels, LabelTheBandsAboveTheThreshold)
{
    LabelState keep;
    options().Plot_Peaklabels_Labeltype = 1;
    options().Plot_Peaklabels_Prominence = 3;
    options().Plot_Peaklabels_Threshold = 5;
    options().Plot_Peaklabels_XDigits = 4;
    // Bands at 520 and 610 nm, 0.5 nm per point from 400 nm (indices 240 and 420).
    const SpekPtr s = makeSpek(400, 0.5, 1000, [](double x) { return gauss(x, 520, 6, 1) + gauss(x, 610, 10, 0.6); });
    const std::vector<TPeak> labels = automaticPeakLabels(*s, axes());
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].posindex, 240);
    EXPECT_EQ(labels[0].plabel, "520");
    EXPECT_EQ(labels[1].posindex, 420);
    EXPECT_EQ(labels[1].plabel, "610");

    const SpekPtr flat = makeSpek(400, 0.5, 100, [](double) { return 0.3; });
    EXPECT_TRUE(automaticPeakLabels(*flat, axes()).empty());
    const SpekPtr empty = NewSpek();
    EXPECT_TRUE(automaticPeakLabels(*empty, axes()).empty());
}

// ---- custom label lists --------------------------------------------------------------------

namespace {

// Redirects both label folders to temporary directories. resetCustomLabelNames runs after the
// folders change and again after they are put back, so that names gathered from the earlier
// folders are not used.
struct ListFolders {
    QTemporaryDir program, data;
    std::string savedProgram = coreSettings().ProgramFolder, savedData = coreSettings().DataFolder;
    LabelState keep;
    ListFolders()
    {
        coreSettings().ProgramFolder = program.path().toStdString() + "/";
        coreSettings().DataFolder = data.path().toStdString() + "/";
        resetCustomLabelNames();
    }
    ~ListFolders()
    {
        coreSettings().ProgramFolder = savedProgram;
        coreSettings().DataFolder = savedData;
        resetCustomLabelNames();
    }
    static void write(const QString& folder, const QString& name, const QByteArray& bytes)
    {
        QFile f(folder + "/" + name);
        // A failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

} // namespace

TEST(CustomLabelLists, NamesComeFromTheFilesAndTheDataFolderOverrides)
{
    ListFolders f;
    ListFolders::write(f.program.path(), "LIBS_labels.csv", "position,label\r\n393.37,Ca II,strong\r\n1,x\r\n396.85,Ca II\r\n");
    ListFolders::write(f.program.path(), "Raman_labels.csv", "h\r\n520.7,Si\r\n");
    ListFolders::write(f.data.path(), "Raman_labels.csv", "h\r\n1332.5,diamond\r\n");
    ListFolders::write(f.data.path(), "Mine_labels.csv", "h\r\n100.5,\xb5m\r\n");
    // Names from the program folder come first, then those found just in the data folder. Raman
    // keeps index 1 although its contents are taken from the data folder.
    EXPECT_EQ(customLabelNames(), (std::vector<std::string>{"LIBS", "Raman", "Mine"}));

    FillCustPeakList(0);
    ASSERT_EQ(customPeakList().size(), 2u) << "header and short lines skipped";
    EXPECT_DOUBLE_EQ(customPeakList()[0].position, 393.37);
    EXPECT_EQ(customPeakList()[0].plabel, "Ca II - strong");
    EXPECT_EQ(customPeakList()[1].plabel, "Ca II");

    FillCustPeakList(1);
    ASSERT_EQ(customPeakList().size(), 1u);
    EXPECT_EQ(customPeakList()[0].plabel, "diamond") << "the user's copy wins";

    FillCustPeakList(2);
    ASSERT_EQ(customPeakList().size(), 1u);
    // Byte 0xB5 in the file is the micro sign, held in the list as the two UTF-8 bytes C2 B5.
    EXPECT_EQ(customPeakList()[0].plabel, "\xc2\xb5m") << "Windows-1252 text";

    // An index past the three names empties the list instead of leaving the previous one.
    FillCustPeakList(7);
    EXPECT_TRUE(customPeakList().empty());
}

TEST(CustomLabelLists, LinesMayEndInCarriageReturnsOnly)
{
    ListFolders f;
    ListFolders::write(f.program.path(), "Old_labels.csv", "position,label\r393.37,Ca II\r396.85,Ca II\r");
    FillCustPeakList(0);
    ASSERT_EQ(customPeakList().size(), 2u);
    EXPECT_DOUBLE_EQ(customPeakList()[1].position, 396.85);
}

TEST(CustomLabelLists, PositionsFollowTheDecimalSeparatorAndBadNumbersAreReported)
{
    ListFolders f;
    ListFolders::write(f.program.path(), "A_labels.csv", "h\n393.37,Ca II\nabcdef,Fe I\n");
    // The file writes 393.37 with a point, yet it must be read correctly while the decimal
    // separator is a comma.
    test::ScopedSeparators comma(',');
    EXPECT_THROW(FillCustPeakList(0), ConvertError);
    // The error leaves the entries read before the bad line in the list.
    ASSERT_EQ(customPeakList().size(), 1u);
    EXPECT_DOUBLE_EQ(customPeakList()[0].position, 393.37);
}
