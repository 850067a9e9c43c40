/*
 * Checks the spectroscope image pixel by pixel, and the periodic table that picks the elements
 * used for peak labels. The image tests draw into a QImage and turn a column into a wavelength, by
 * default 390 plus the column, or 750 minus it when inverted, then compare colours. The table
 * tests open the one shared dialog, select cells and read the result from the global element
 * filter, which in turn decides which custom labels are used. Global settings and lists that a
 * test replaces are saved first and put back afterwards.
 */
#include "view/PeriodicSystem.h"
#include "view/SpectroscopeImage.h"

#include "core/CoreSettings.h"
#include "core/Statistics.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTableWidget>

using namespace ardeno;

namespace {

// The expected colours come from WavelengthColorWithIntensity itself, so the tests check which
// wavelength a column shows and not how its colour is worked out.
QColor wavelengthColour(double nm)
{
    const RgbBytes c = WavelengthColorWithIntensity(nullptr, false, nm);
    return {c.R, c.G, c.B};
}

// The colour of the tick drawn at column x (the 2-pixel pen covers x - 1 or x + 1 too).
QColor tickColour(const QImage& img, int x)
{
    // The second row from the bottom lies within the short ticks. The column x needs a neighbour
    // on both sides, and where no tick is found the result is the pixel's own colour.
    const int y = img.height() - 2;
    for (int dx : {0, -1, 1}) {
        const QColor c = img.pixelColor(x + dx, y);
        if (c == QColor(Qt::white) || c == QColor(255, 0, 0))
            return c;
    }
    return img.pixelColor(x, y);
}

} // namespace

TEST(SpectroscopeImage, ColumnsRunOneNanometrePerPixelOver360Pixels)
{
    QImage img(360, 40, QImage::Format_RGB32);
    DrawSpectroscopeImage(img, false, 50, false, false, nullptr);
    for (int c : {0, 60, 110, 200, 359})
        EXPECT_EQ(img.pixelColor(c, 20), wavelengthColour(390 + c)) << "column " << c;
    EXPECT_EQ(img.pixelColor(110, 0), img.pixelColor(110, 39)) << "every row of a column";

    DrawSpectroscopeImage(img, false, 50, true, false, nullptr);
    EXPECT_EQ(img.pixelColor(0, 20), wavelengthColour(750));
    EXPECT_EQ(img.pixelColor(100, 20), wavelengthColour(650));
}

TEST(SpectroscopeImage, TicksEveryFiftyAreRedInTheMiddleOfTheRange)
{
    QImage img(360, 100, QImage::Format_RGB32);
    DrawSpectroscopeImage(img, true, 50, false, false, nullptr);
    const QColor red(255, 0, 0), white(Qt::white);
    EXPECT_EQ(tickColour(img, 10), white);  // 400
    EXPECT_EQ(tickColour(img, 60), white);  // 450
    EXPECT_EQ(tickColour(img, 110), red);   // 500
    EXPECT_EQ(tickColour(img, 160), red);   // 550
    EXPECT_EQ(tickColour(img, 210), red);   // 600
    EXPECT_EQ(tickColour(img, 260), white); // 650
    // Ticks reach from the bottom up to 92 % of the height.
    EXPECT_NE(img.pixelColor(110, 50), red);

    DrawSpectroscopeImage(img, true, 50, false, true, nullptr);
    EXPECT_EQ(tickColour(img, 110), white) << "gray scale ticks are white";
}

TEST(SpectroscopeImage, InvertedTicksRunFromTheRedEnd)
{
    QImage img(360, 100, QImage::Format_RGB32);
    DrawSpectroscopeImage(img, true, 50, true, false, nullptr);
    // 700 nm at column 50, 500 nm at 250, 400 nm at 350.
    EXPECT_EQ(tickColour(img, 50), QColor(Qt::white));
    EXPECT_EQ(tickColour(img, 250), QColor(255, 0, 0));
    EXPECT_EQ(tickColour(img, 350), QColor(Qt::white));
}

TEST(SpectroscopeImage, ShortTickDistancesDrawNoTicks)
{
    QImage plain(360, 100, QImage::Format_RGB32), ticked(360, 100, QImage::Format_RGB32);
    DrawSpectroscopeImage(plain, false, 5, false, false, nullptr);
    DrawSpectroscopeImage(ticked, true, 5, false, false, nullptr);
    EXPECT_EQ(plain, ticked);
}

TEST(SpectroscopeImage, MarevEditionShowsFourToSevenHundred)
{
    const int saved = coreSettings().EditionVariant;
    coreSettings().EditionVariant = edition::Marev;
    QImage img(300, 10, QImage::Format_RGB32);
    DrawSpectroscopeImage(img, false, 50, false, false, nullptr);
    // Put back before the checks, so the setting is restored whatever they report.
    coreSettings().EditionVariant = saved;
    EXPECT_EQ(img.pixelColor(0, 5), wavelengthColour(400));
    EXPECT_EQ(img.pixelColor(150, 5), wavelengthColour(550));
}

// ---- periodic table ----------------------------------------------------------------------

namespace {

struct PseFixture {
    // Member initialisers run before the constructor body, so these are copies of the state before
    // the test data goes in.
    std::vector<TCustomPeak> savedList = customPeakList();
    std::optional<std::vector<std::string>> savedFilter = elementFilter();
    PseFixture()
    {
        // Iron is listed twice and before calcium, yet the filter is later expected as Ca, Fe:
        // each element once, sorted by symbol.
        customPeakList() = {{371.99, "Fe I"}, {373.49, "Fe I"}, {393.37, "Ca II"}};
        elementFilter().reset();
    }
    ~PseFixture()
    {
        customPeakList() = savedList;
        elementFilter() = savedFilter;
    }
    // The grid uses the same row and column as the symbol table. An unknown symbol gives a null
    // pointer, so pass only symbols that are in the table.
    static QTableWidgetItem* cell(TPSEDia* d, const char* symbol)
    {
        const auto& t = periodicTableSymbols();
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 18; ++c)
                if (std::string(t[r][c]) == symbol)
                    return d->AdvStringGrid1->item(r, c);
        return nullptr;
    }
};

} // namespace

TEST(PeriodicSystem, TableHasTheStandardLayout)
{
    const auto& t = periodicTableSymbols();
    EXPECT_STREQ(t[0][0], "H");
    EXPECT_STREQ(t[0][17], "He");
    EXPECT_STREQ(t[1][2], "");
    EXPECT_STREQ(t[3][7], "Fe");
    EXPECT_STREQ(t[5][2], "*");
    EXPECT_STREQ(t[6][17], "Uuo");
    EXPECT_STREQ(t[7][2], "La");
    EXPECT_STREQ(t[7][16], "Lu");
    EXPECT_STREQ(t[8][16], "Lr");
    // Counts just the real symbols: empty cells and cells starting with * are skipped.
    int elements = 0;
    for (const auto& row : t)
        for (const char* s : row)
            if (*s && s[0] != '*')
                ++elements;
    EXPECT_EQ(elements, 118);
}

TEST(PeriodicSystem, FirstOpeningChoosesEveryAvailableElementAndClicksToggleThem)
{
    PseFixture f;
    int recomputed = 0;
    // The callback keeps a reference to recomputed, so the dialog has to be gone before the test
    // returns.
    TPSEDia* d = TPSEDia::showInstance(nullptr, [&] { ++recomputed; });
    EXPECT_EQ(d->windowTitle(), "Select elements from periodic table");
    EXPECT_TRUE(coreSettings().PeriodicSystemDiaActive);
    EXPECT_EQ(TPSEDia::showInstance(nullptr, [&] { ++recomputed; }), d) << "one instance";
    ASSERT_TRUE(elementFilter().has_value());
    EXPECT_EQ(*elementFilter(), (std::vector<std::string>{"Ca", "Fe"}));
    EXPECT_TRUE(PseFixture::cell(d, "Fe")->font().bold());
    EXPECT_EQ(PseFixture::cell(d, "Fe")->background().color(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(PseFixture::cell(d, "Cu")->foreground().color(), QColor(Qt::white)) << "no lines, not shown";

    PseFixture::cell(d, "Ca")->setSelected(true);
    d->gridClicked();
    EXPECT_EQ(*elementFilter(), (std::vector<std::string>{"Fe"}));
    EXPECT_FALSE(PseFixture::cell(d, "Ca")->font().bold());
    // Opening the dialog filled the filter without calling back, so the one call comes from the
    // click.
    EXPECT_EQ(recomputed, 1);
    // The custom labels beginning with Ca are no longer used.
    std::string text;
    // 393.37 is exactly the position of the Ca II entry, so the text is empty only because of the
    // filter.
    PeakAssignmentText(text, 393.37, 0.001);
    EXPECT_EQ(text, "");

    // An element without lines changes nothing.
    PseFixture::cell(d, "Cu")->setSelected(true);
    d->gridClicked();
    EXPECT_EQ(*elementFilter(), (std::vector<std::string>{"Fe"}));
    EXPECT_FALSE(PseFixture::cell(d, "Cu")->font().bold());

    d->close();
    // The dialog is deleted through a posted event. No event loop runs here, so the delete is
    // carried out by hand, and d must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TPSEDia::instance(), nullptr);
    EXPECT_FALSE(coreSettings().PeriodicSystemDiaActive);
}

TEST(PeriodicSystem, ReopeningKeepsTheChosenFilter)
{
    PseFixture f;
    // Set before opening: an existing choice is kept, while an empty optional would be filled with
    // the available elements.
    elementFilter() = std::vector<std::string>{"Ca"};
    TPSEDia* d = TPSEDia::showInstance(nullptr, {});
    EXPECT_FALSE(PseFixture::cell(d, "Fe")->font().bold());
    EXPECT_TRUE(PseFixture::cell(d, "Ca")->font().bold());
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
