// Palette files, palette numbers after a removal, and the palette dialog on a view.

#include "view/ColorPaletteDialog.h"
#include "view/Palettes.h"
#include "view/SpectraFrame.h"

#include "core/Bytes.h"
#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Options.h"
#include "platform/Colors.h"
#include "platform/chart/Chart.h"
#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <deque>

using namespace ardeno;

namespace {

// Builds the byte image of a palette file by hand, so the tests do not depend on the writer they
// check. The count is passed apart from the colours, which lets a test state a count that the data
// does not honour.
std::vector<std::uint8_t> paletteBytes(std::int32_t header, const std::string& name, std::int32_t count,
                                       const std::vector<std::int32_t>& colours)
{
    ByteWriter w;
    w.i32le(header);
    // The length is the number of bytes, not of letters: a two-byte "ü" makes it one larger than
    // the visible name.
    w.i16le(static_cast<std::int16_t>(name.size()));
    w.bytes(name);
    w.i32le(count);
    for (std::int32_t c : colours)
        w.i32le(c);
    return w.take();
}

TEST(PaletteFile, WritesTheLayoutAndReadsItBack)
{
    const TCustomPalette p{"Grün sky", {0x0000FF, 0x00FF00, 0xABCDEF}};
    const std::vector<std::uint8_t> bytes = writeCustomPalette(p);
    EXPECT_EQ(bytes, paletteBytes(32, "Grün sky", 3, {0x0000FF, 0x00FF00, 0xABCDEF}));
    const TCustomPalette back = readCustomPalette(bytes);
    EXPECT_EQ(back.name, p.name);
    EXPECT_EQ(back.colors, p.colors);
    // The header number is not checked; a long name is cut to 24 characters.
    const TCustomPalette other = readCustomPalette(paletteBytes(7, std::string(30, 'x'), 1, {5}));
    // The stored length is 30 here. The reader must step over all 30 bytes although it keeps only
    // 24, otherwise the count and the colour 5 after the name would be read from the wrong place.
    EXPECT_EQ(other.name, std::string(24, 'x'));
    EXPECT_EQ(other.colors, std::vector<TColor>{5});
    EXPECT_EQ(readCustomPalette(writeCustomPalette(other)).name, std::string(24, 'x'));
}

TEST(PaletteFile, DamagedFilesAreReadErrors)
{
    // 4 bytes header, 2 length, 3 name, 4 count and 8 colours make 21 bytes. The first 7 therefore
    // end after the "a" of the name.
    const std::vector<std::uint8_t> good = paletteBytes(32, "abc", 2, {1, 2});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The count 0x7FFFFFFF has to end in a ReadError like the others, not in an attempt to hold
    // that many colours.
    const Case cases[] = {
        {"empty", {}},
        {"cut in the name", {good.begin(), good.begin() + 7}},
        {"cut in the last colour", {good.begin(), good.end() - 1}},
        {"negative count", paletteBytes(32, "abc", -1, {})},
        {"count larger than the file", paletteBytes(32, "abc", 0x7FFFFFFF, {1, 2})},
        {"one colour missing", paletteBytes(32, "abc", 3, {1, 2})},
    };
    for (const Case& c : cases)
        EXPECT_THROW(readCustomPalette(c.bytes), ReadError) << c.what;
    // An empty name and a count of zero are valid, so an empty palette is no damage.
    EXPECT_TRUE(readCustomPalette(paletteBytes(32, "", 0, {})).colors.empty());
}

// Numbers 0 to 15 are built-in palettes. User palettes follow from 16 in the order of
// customPalettes(), so erasing one shifts the numbers behind it.
TEST(PaletteNumbers, FollowTheRemovalOfAUserPalette)
{
    struct Case {
        int number, removed, after;
    };
    const Case cases[] = {
        {3, 17, 3},  // built-in palettes keep their numbers
        {16, 17, 16}, // user palettes before the removed one too
        {17, 17, 0},  // the removed one falls back to the first palette
        {18, 17, 17}, // the ones after it move down
        {25, 16, 24},
        {5, 5, 5},    // a built-in palette is never removed
    };
    for (const Case& c : cases)
        EXPECT_EQ(paletteNumberAfterRemoval(c.number, c.removed), c.after) << c.number << " " << c.removed;
}

// Gives each dialog test a configured view and fresh global state. Options, user palettes and
// colour settings are shared by the whole process, so whatever one test changes would otherwise
// show up in the next.
struct PaletteDialog : ::testing::Test {
    test::ScopedPrompts prompts;
    QTemporaryDir tmp;
    std::unique_ptr<TFrameSpectra> view;

    void SetUp() override
    {
        // The globals are reset before the view is constructed, so that it cannot pick up values
        // from an earlier test.
        initCoreSettings();
        options() = ProgramOptions{};
        customPalettes().clear();
        colorizeSettings() = ColorizeSettings{};
        view = std::make_unique<TFrameSpectra>();
        view->resize(640, 480);
        view->InitialConfigure();
    }
    void TearDown() override
    {
        customPalettes().clear();
        // A test may install a function that refers to its local variables, and it must not
        // outlive that test.
        colorQuery() = nullptr;
    }
    // Adds n three-point records with one series each. A record goes into Spektren first because
    // the chart is handed a plain pointer to it.
    void fill(int n)
    {
        for (int i = 0; i < n; ++i) {
            view->Spektren.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {0, 1, 2}));
            view->ChartAddSpectrum(view->Spektren.back().get(), false);
        }
        view->ReCalcPlotSpectra();
    }
    // Converts back to TColor so that a series can be compared directly with a record's Farbe.
    TColor seriesColour(int k) { return platform::fromQColor(view->SpectraChart->series(k)->color); }
};

TEST_F(PaletteDialog, GridRowsComeFromThePaletteTables)
{
    fill(3);
    customPalettes().push_back({"mine", {1, 2, 3}});
    TColorPaletteDia dia(*view);
    struct Case {
        int palette, rows;
    };
    // Selecting a row is enough to change the view's palette, without Apply. The user palette with
    // three colours still shows 24 rows.
    for (const Case c : {Case{2, 12}, Case{10, 24}, Case{12, 7}, Case{16, 24}}) {
        dia.lbPalettes->setCurrentRow(c.palette);
        EXPECT_EQ(dia.sgColorPalette->rowCount(), c.rows) << c.palette;
        EXPECT_EQ(view->DefaultPalette, c.palette);
    }
    // Colouring by property ignores the palette: the rows still come from its table.
    view->ColorizeByProperties = true;
    // The list stands at row 16, so this is a real change of selection and the grid has to go from
    // 24 rows back to 12.
    dia.lbPalettes->setCurrentRow(2);
    EXPECT_EQ(dia.sgColorPalette->rowCount(), 12);
    // TColor keeps red in the lowest byte, so 0x0000FF is pure red.
    EXPECT_EQ(dia.sgColorPalette->item(3, 1)->background().color(), platform::toQColor(0x0000FF));
}

TEST_F(PaletteDialog, TheEditionWithCodeFourListsItsTwelveColourPalette)
{
    fill(2);
    const int edition = coreSettings().EditionVariant;
    // The edition is set before the dialog is constructed and put back after it is destroyed,
    // since the setting is global.
    coreSettings().EditionVariant = edition::Kwp;
    {
        TColorPaletteDia dia(*view);
        EXPECT_EQ(dia.lbPalettes->item(15)->text(), "ZAN");
        EXPECT_TRUE(dia.btnPreview->isChecked());
        dia.lbPalettes->setCurrentRow(15);
        EXPECT_EQ(dia.sgColorPalette->rowCount(), 12);
        // Preview is on, so the second series takes the second colour before Apply is clicked.
        EXPECT_EQ(seriesColour(1), 0xB4781Fu) << "previewed at once";
        dia.btnApply->click();
    }
    coreSettings().EditionVariant = edition;
}

TEST_F(PaletteDialog, ApplyColoursSeriesAndRecordsAndCancelAfterPreviewRestoresBoth)
{
    fill(8);
    const TColor before0 = view->Spektren[0]->Farbe;
    {
        TColorPaletteDia dia(*view);
        dia.btnPreview->setChecked(true);
        dia.lbPalettes->setCurrentRow(12); // "Solid"
        EXPECT_EQ(seriesColour(0), 0xFF0000u);
        EXPECT_EQ(seriesColour(1), 0x0000FFu);
        // This palette has seven colours, so series 7 wraps round to the first one: 7 mod 7 = 0.
        EXPECT_EQ(seriesColour(7), 0xFF0000u);
        // The preview writes to the records as well as to the series, which is why Cancel has to
        // restore both.
        EXPECT_EQ(view->Spektren[1]->Farbe, 0x0000FFu);
        dia.btnCancel->click();
    }
    EXPECT_EQ(view->DefaultPalette, 0);
    EXPECT_EQ(seriesColour(0), before0);
    EXPECT_EQ(view->Spektren[0]->Farbe, before0) << "a cancelled preview must not reach the records";
    EXPECT_EQ(view->Spektren[1]->Farbe, builtInPalette(0)[1]);
    {
        TColorPaletteDia dia(*view);
        dia.lbPalettes->setCurrentRow(12);
        dia.btnApply->click();
        EXPECT_EQ(dia.result(), QDialog::Accepted);
    }
    EXPECT_EQ(view->DefaultPalette, 12);
    // The colours must stay in the records after the dialog is gone, with the same wrap at index
    // 7.
    EXPECT_EQ(view->Spektren[7]->Farbe, 0xFF0000u);
    EXPECT_EQ(seriesColour(1), 0x0000FFu);
}

TEST_F(PaletteDialog, UserPalettesAreAddedEditedAndNamed)
{
    fill(5);
    TColorPaletteDia dia(*view);
    dia.tbAddPalette->click();
    dia.tbAddPalette->click();
    ASSERT_EQ(customPalettes().size(), 2u);
    EXPECT_EQ(customPalettes()[1].name, "Custom02");
    EXPECT_EQ(customPalettes()[0].colors, std::vector<TColor>{0xF1F1F1});
    // 16 built-in palettes and the two new ones.
    EXPECT_EQ(dia.lbPalettes->count(), 18);
    dia.lbPalettes->setCurrentRow(16);
    // The dialog is never shown here, so isVisible() would be false for its widgets in any case.
    // isHidden() tells whether the widget itself was hidden.
    EXPECT_FALSE(dia.aePaletteName->isHidden());
    EXPECT_FALSE(dia.btnSavePalette->isHidden());

    // The colour dialog sets an existing colour or appends one right after the last.
    std::deque<std::optional<TColor>> answers{0x111111, 0x222222, std::nullopt, 0x333333};
    // Replaces the colour dialog. Each call takes one prepared answer, and an empty optional means
    // that the user cancelled.
    colorQuery() = [&answers](TColor) {
        auto a = answers.front();
        answers.pop_front();
        return a;
    };
    dia.EditColor(0);
    dia.EditColor(1);
    dia.EditColor(2); // cancelled
    dia.EditColor(5); // beyond: nothing asked
    // The palette has two colours by then, so index 5 is past the append position. The answer
    // 0x333333 must still be waiting.
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(customPalettes()[0].colors, (std::vector<TColor>{0x111111, 0x222222}));

    // Series 0, 1, 2, 3 of a two-colour user palette.
    dia.btnApply->click();
    // Indices wrap at the palette size: 2 mod 2 = 0 and 3 mod 2 = 1.
    EXPECT_EQ(view->Farbskala(2), 0x111111u);
    EXPECT_EQ(view->Farbskala(3), 0x222222u);

    dia.aePaletteName->setText("");
    // Sends real key events, as typing would. Of the 38 characters 24 are kept, and the list entry
    // follows the edited name.
    QTest::keyClicks(dia.aePaletteName, "a long name that goes beyond the limit");
    EXPECT_EQ(customPalettes()[0].name.size(), 24u);
    EXPECT_EQ(dia.lbPalettes->item(16)->text().toStdString(), customPalettes()[0].name);
}

TEST_F(PaletteDialog, RemovingAUserPaletteRenumbersViewsAndTheStoredChoice)
{
    fill(3);
    for (const char* name : {"a", "b", "c"})
        customPalettes().push_back({name, {0x10, 0x20}});
    // A second view that the dialog is not told about. The removal has to renumber it too.
    TFrameSpectra other;
    other.InitialConfigure();
    other.DefaultPalette = 18; // "c"
    // Set before the dialog is constructed, because the dialog takes its initial selection from
    // the view.
    view->DefaultPalette = 17;  // "b", the one to be removed
    options().Plot_Layout_ColorPalette = 18;
    TColorPaletteDia dia(*view);
    EXPECT_EQ(dia.InitialSelectedPalette, 17);
    dia.tbRemovePalette->click();
    ASSERT_EQ(customPalettes().size(), 2u);
    EXPECT_EQ(customPalettes()[1].name, "c");
    EXPECT_EQ(dia.lbPalettes->count(), 18);
    EXPECT_EQ(other.DefaultPalette, 17) << "still \"c\"";
    EXPECT_EQ(options().Plot_Layout_ColorPalette, 17);
    // Cancel goes back to this number. Left at 17 it would now select "c", a palette the view
    // never had.
    EXPECT_EQ(dia.InitialSelectedPalette, 0);
    EXPECT_EQ(view->DefaultPalette, 0);
    // Built-in palettes stay.
    dia.lbPalettes->setCurrentRow(3);
    dia.tbRemovePalette->click();
    EXPECT_EQ(dia.lbPalettes->count(), 18);
    dia.btnCancel->click();
    // Selecting row 3 had moved the view, and Cancel takes it back to the corrected initial
    // palette.
    EXPECT_EQ(view->DefaultPalette, 0);
}

TEST_F(PaletteDialog, SavedPalettesLoadAgainAndDamagedFilesAddNothing)
{
    fill(1);
    customPalettes().push_back({"to save", {0xA1, 0xB2, 0xC3}});
    TColorPaletteDia dia(*view);
    dia.lbPalettes->setCurrentRow(16);
    const std::string target = tmp.path().toStdString() + "/saved.txt";
    // The answer is queued before the click, since the file dialog is asked for while the click is
    // handled.
    prompts->fileAnswers.push_back({{target}, 0});
    dia.btnSavePalette->click();
    const std::string written = tmp.path().toStdString() + "/saved.tqcp";
    ASSERT_TRUE(fileExists(written)) << "the extension is .tqcp";
    EXPECT_NE(prompts->fileDialogs.back().filter.find("(*.tqcp)"), std::string::npos);

    prompts->fileAnswers.push_back({{written}, 0});
    dia.btnLoadPalette->click();
    // Loading appends a palette even if one with the same name and colours is already there.
    ASSERT_EQ(customPalettes().size(), 2u);
    EXPECT_EQ(customPalettes()[1].name, "to save");
    EXPECT_EQ(customPalettes()[1].colors, customPalettes()[0].colors);
    EXPECT_EQ(dia.lbPalettes->count(), 18);
    EXPECT_EQ(prompts->fileDialogs.back().folder, tmp.path().toStdString() + "/") << "the folder is remembered";

    const std::string damaged = tmp.path().toStdString() + "/damaged.tqcp";
    // The file claims 1000 colours but holds three. The read error must be reported to the user
    // and leave both the palettes and the list as they were.
    writeFileAtomically(damaged, paletteBytes(32, "bad", 1000, {1, 2, 3}));
    prompts->fileAnswers.push_back({{damaged}, 0});
    dia.btnLoadPalette->click();
    EXPECT_EQ(customPalettes().size(), 2u);
    EXPECT_EQ(dia.lbPalettes->count(), 18);
    EXPECT_FALSE(prompts->shown.empty());
    // A cancelled file dialog changes nothing.
    dia.btnLoadPalette->click();
    EXPECT_EQ(customPalettes().size(), 2u);
}

} // namespace
