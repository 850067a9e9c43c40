// JCAMP-DX, SPC and RRUFF files of one spectrum, written from the main window as the program
// creates it; the dialogs are answered by the scripted prompts or driven while they are open.

#include "ShellFixture.h"

#include "shell/Commands.h"
#include "shell/RruffDialog.h"
#include "shell/SaveCommands.h"

#include "core/FileIO.h"
#include "formats/OpenPipeline.h"
#include "formats/RruffGggReaders.h"
#include "support/IndependentReaders.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace ardeno;

namespace {

// Writes single spectra to JCAMP-DX, SPC and RRUFF files through the window's own commands and
// reads them back to compare points and header texts. Each test fills the current view with
// generated spectra, queues the answers for the scripted prompts, runs an action by its id and
// then inspects the files and the prompts that were recorded. Answers have to be queued before the
// action runs, because it asks for them before it returns. For the RRUFF dialog a zero timer is
// set beforehand as well, since the action stays inside the dialog's modal loop until the timer's
// code closes it.
class SingleSpectrumExport : public test::ShellFixture {
protected:
    void withSpectra(int n)
    {
        // The window has to exist first: view() dereferences its current spectra frame.
        create();
        fill(view(), n);
        win->DetectCurrentview();
    }
    bool run(const char* id) { return ActionDataModule1()->execute(id); }
};

TEST_F(SingleSpectrumExport, SaveDataAsWritesTheChosenSpectrumAsJcampOrSpc)
{
    withSpectra(3);
    // The chosen filter decides the extension, not the typed name: "one.txt" with filter 1 becomes
    // "one.spc", and "two" with filter 2 gains ".dx".
    const struct {
        const char* typed;
        int filter;
        const char* written;
    } cases[] = {{"one.txt", 1, "one.spc"}, {"two", 2, "two.dx"}};
    for (const auto& c : cases) {
        prompts->fileAnswers.push_back(FileDialogAnswer{{path(c.typed)}, c.filter});
        prompts->choiceAnswers.push_back(1);
        // Emptied in each round, so that the size check below counts only the question asked by
        // this command.
        prompts->choiceOptions.clear();
        run("ActionSaveDataAs");
        ASSERT_EQ(prompts->choiceOptions.size(), 1u) << c.written;
        EXPECT_EQ(prompts->choiceOptions[0], (std::vector<std::string>{"s0", "s1", "s2"}));
        const SpekList back = LoadSpectrumListFromFile(path(c.written));
        ASSERT_EQ(back.size(), 1u) << c.written;
        EXPECT_EQ(back[0]->Text1.str(), "s1");
        EXPECT_EQ(back[0]->AnzahlWerte, 9);
        // fill() gives the points 0, 1, 5, 1, 0, 2, 9, 2, 0, so index 6 is the highest one. The
        // tolerance leaves room for the rounding of the file format.
        EXPECT_NEAR(back[0]->OrdinatenWerte[6], 9, 1e-5);
    }
    // Cancelling the choice writes nothing.
    prompts->fileAnswers.push_back(FileDialogAnswer{{path("none.dx")}, 2});
    // The file name is already answered at this point; -1 cancels the later question of which
    // spectrum to save.
    prompts->choiceAnswers.push_back(-1);
    run("ActionSaveDataAs");
    EXPECT_FALSE(fileExists(path("none.dx")));
}

// Values that a writer of free-format numbers would put in exponent form, which the
// (X++(Y..Y)) table cannot hold ("E" is a compressed-data character there): written with Save
// Data As and read back by the program and by an independent reader, every point comes back
// within the digits written.
TEST_F(SingleSpectrumExport, JcampTablesOfLargeTinyAndMixedValuesReadBackWhole)
{
    create();
    // A raised sine between offset and offset + scale. For "counts1e7" it runs from 1.0336e7 to
    // 2.2336e7, so every value is large and none is near zero.
    const auto wave = [](double scale, double offset, std::size_t n) {
        std::vector<double> y(n);
        for (std::size_t i = 0; i < n; ++i)
            y[i] = offset + scale * (1.0 + std::sin(static_cast<double>(i) * 0.01)) / 2.0;
        return y;
    };
    const struct {
        const char* name;
        int yachse;
        std::vector<double> y;
        bool plain; // ordinary values: the plain table, YFACTOR 1
    } cases[] = {
        {"counts1e7", yunit::Counts, wave(1.2e7, 1.0336e7, 32768), false},
        {"huge", yunit::Intensity, {1.5e12, 1.2e12, 0, -3e11, 7.5e11, 1.5e12}, false},
        {"tiny", yunit::Absorbance, {1e-10, 2e-10, 3.5e-10, 0, -1e-10, 1e-10}, false},
        {"derivative", yunit::Absorbance, {2.5e-6, -1.25e-5, 0.003, -0.0021, 4e-7, 0}, false},
        {"negative", yunit::Absorbance, {-0.5, -1.25, -2.0, -0.125, -3.5, -1}, true},
        {"zero", yunit::Absorbance, std::vector<double>(12, 0.0), true},
        {"nearZero", yunit::Absorbance, {1.0, 1e-300, -1e-300, 0.5, -4e-320, 0.25, 1e-9}, false},
    };
    std::vector<std::string> files;
    std::vector<std::function<void(const QJsonObject&)>> checks;
    for (const auto& c : cases) {
        TFrameSpectra& v = view();
        // The view is reused by all cases and holds just the spectrum of the current one, so only
        // a file answer is queued below and no choice.
        v.Spektren.clear();
        v.Spektren.push_back(test::record(xunit::Nanometer, c.yachse, 400, 0.5, c.y));
        v.Spektren.back()->Text1 = c.name;
        v.ChartAddSpectrum(v.Spektren.back().get(), false);
        v.ReCalcPlotSpectra();
        win->DetectCurrentview();
        const std::string file = path(std::string(c.name) + ".dx");
        prompts->fileAnswers.push_back(FileDialogAnswer{{file}, 2});
        run("ActionSaveDataAs");
        ASSERT_TRUE(fileExists(file)) << c.name;

        // No number of the table in exponent form; ordinary values keep YFACTOR 1.
        const std::vector<std::uint8_t> bytes = readWholeFile(file);
        const std::string text(bytes.begin(), bytes.end());
        const std::string table = text.substr(text.find("##XYDATA="), text.find("##END=") - text.find("##XYDATA="));
        // The search starts at 9, the length of "##XYDATA=", so it covers what follows the label.
        EXPECT_EQ(table.find_first_of("Ee", 9), std::string::npos) << c.name;
        EXPECT_EQ(text.find("##YFACTOR= 1.000000\r\n") != std::string::npos, c.plain) << c.name;

        // The tolerance follows the largest magnitude of the case. For "negative" that is 3.5,
        // giving 3.5e-6 + 5e-6 = 8.5e-6; for "tiny" it is 3.5e-10, giving 3.5e-16. In "nearZero"
        // the largest value is 1, so 1e-300 may come back as 0.
        double scale = 0;
        for (const double y : c.y)
            scale = std::max(scale, std::abs(y));
        // Seven significant digits of the largest value; five decimals in the plain table.
        const double tolerance = 1e-6 * scale + (c.plain ? 5e-6 : 0.0);
        // Copies, because the comparison is also stored in checks and runs again after this loop
        // has ended.
        const std::vector<double> want = c.y;
        const std::string name = c.name;
        // Takes an accessor instead of a container, so that the program's own records and the JSON
        // arrays of the independent reader pass through the same comparison.
        const auto compare = [want, tolerance, name](const auto& valueAt, std::size_t count, const char* reader) {
            ASSERT_EQ(count, want.size()) << name << " " << reader;
            // Stops after three wrong points, so a broken table of 32768 points does not flood the
            // log. The negated "<=" also counts a NaN as wrong, which a plain ">" would let
            // through.
            int wrong = 0;
            for (std::size_t i = 0; i < count && wrong < 3; ++i)
                if (!(std::abs(valueAt(i) - want[i]) <= tolerance)) {
                    ADD_FAILURE() << name << " " << reader << " point " << i << ": " << valueAt(i) << ", written " << want[i];
                    ++wrong;
                }
        };
        const SpekList back = LoadSpectrumListFromFile(file);
        ASSERT_EQ(back.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(back[0]->StartX, 400) << c.name;
        compare([&](std::size_t i) { return back[0]->OrdinatenWerte[i]; },
                static_cast<std::size_t>(back[0]->AnzahlWerte), "own reader");
        files.push_back(file);
        // Only stored here: the independent reader is started once for all files, after the loop.
        // Files and checks are pushed together, so equal indexes belong to the same case.
        checks.push_back([compare](const QJsonObject& r) {
            ASSERT_FALSE(r.contains("error")) << r["error"].toString().toStdString();
            const QJsonArray y = r["y"].toArray();
            compare([&](std::size_t i) { return y[static_cast<qsizetype>(i)].toDouble(); },
                    static_cast<std::size_t>(y.size()), "jcampconverter");
        });
    }
    // The skip comes after the loop, so the checks with the program's own reader have run even
    // where the independent one is not installed.
    if (const QString missing = test::independentReadersMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const std::optional<QJsonArray> found = test::readWithIndependentReaders(files);
    ASSERT_TRUE(found);
    for (std::size_t k = 0; k < files.size(); ++k)
        checks[k]((*found)[static_cast<qsizetype>(k)].toObject());
}

TEST_F(SingleSpectrumExport, RruffDialogTakesTheHeaderOverAndWritesTheFinalName)
{
    withSpectra(2);
    // The second spectrum was read from a RRUFF file.
    Spek_Type& rruff = *view().Spektren[1];
    // The type code and the two texts make this spectrum look like one loaded from a RRUFF file;
    // the first spectrum stays without such a header.
    rruff.Typ = RruffFormatCode;
    rruff.xachse = xunit::RamanShift;
    rruff.Text2 = "##NAMES=Quartz  ##LOCALITY=Brazil";
    rruff.Text3 = "##RRUFFID=R040031  ##CHEMISTRY=SiO2";
    // Three bytes stand under the final name. They must still be there after the overwrite is
    // refused, which the size check below confirms.
    writeFileAtomically(path("sample.rruff"), std::string_view("old"));
    // The final name exists: the first answer is refused, the second is written.
    prompts->fileAnswers.push_back(FileDialogAnswer{{path("sample.txt")}, 0});
    prompts->yesNoAnswers.push_back(false);
    prompts->fileAnswers.push_back(FileDialogAnswer{{path("fresh.txt")}, 0});
    // Shows that the dialog code ran to the point of finding the dialog. A failed ASSERT inside
    // the lambda leaves only the lambda, not the test.
    bool driven = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TRRUFFDia*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        driven = true;
        EXPECT_EQ(d->windowTitle(), "Choose spectrum to save as RRUFF file");
        EXPECT_EQ(d->size(), QSize(384, 227));
        ASSERT_EQ(d->SpekBox->count(), 2);
        EXPECT_EQ(d->SpekBox->currentIndex(), 0);
        EXPECT_EQ(d->TTextfeld->text(), "no RRUFF data available!");
        d->SpekBox->setCurrentIndex(1);
        // Two blanks separate the entries in the header text, and one of them stays in the field.
        // The test types the name anew without it before saving.
        EXPECT_EQ(d->EName->text(), "Quartz ");
        EXPECT_EQ(d->ELocality->text(), "Brazil");
        EXPECT_EQ(d->ESample->text(), "R040031");
        EXPECT_EQ(d->EChemistry->text(), "SiO2");
        EXPECT_EQ(d->TTextfeld->text(), " ");
        d->EName->setText("Quartz");
        d->SaveButton->click();
    });
    run("ActionSaveRRUFF");
    ASSERT_TRUE(driven);
    EXPECT_EQ(readWholeFile(path("sample.rruff")).size(), 3u);
    ASSERT_EQ(prompts->fileDialogs.size(), 2u);
    EXPECT_EQ(prompts->fileDialogs[0].caption, "Save as RRUFF file");
    // The second file dialog starts from the refused final name, not from the typed "sample.txt".
    EXPECT_EQ(prompts->fileDialogs[1].fileName, path("sample.rruff"));
    SpekList back;
    LoadRruffFile(back, path("fresh.rruff"));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->AnzahlWerte, 9);
    EXPECT_NE(back[0]->Text2.str().find("Quartz"), std::string::npos);
    EXPECT_EQ(options().Speicherordner, tmp.path().toStdString());
}

TEST_F(SingleSpectrumExport, RruffOfAnotherUnitAsksFirstAndNoWritesNothing)
{
    withSpectra(1);
    // The spectra of fill() are in nanometres, not Raman shift, so saving asks for confirmation
    // first; this answer declines.
    prompts->yesNoAnswers.push_back(false);
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TRRUFFDia*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // The click takes the check mark away, and the fields then show default texts in place of
        // values copied from a header.
        d->CCopyValues->click(); // unchecked: the defaults
        EXPECT_EQ(d->ELocality->text(), "none");
        EXPECT_EQ(d->TTextfeld->text(), " ");
        d->SaveButton->click();
    });
    run("ActionSaveRRUFF");
    ASSERT_FALSE(prompts->shown.empty());
    EXPECT_EQ(prompts->shown[0], RruffNotRamanText);
    EXPECT_TRUE(prompts->fileDialogs.empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog closes";
}

} // namespace
