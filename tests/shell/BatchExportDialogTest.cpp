// "Batch Export Data..." from the main window as the program creates it: six spectra written
// in every format, as single files and as one file, and read back; names that exist are kept.

#include "ShellFixture.h"

#include "shell/BatchExportDialog.h"
#include "shell/Commands.h"

#include "core/FileIO.h"
#include "core/OperationSettings.h"
#include "core/Options.h"
#include "formats/BatchExport.h"
#include "formats/OpenPipeline.h"
#include "formats/SpcWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QImage>
#include <QTimer>

#include <filesystem>
#include <functional>

using namespace ardeno;

namespace {

// Each test first calls withSpectra to build a window with named spectra, then withDialog to run
// the command on them. The export settings outlive a dialog, so they go back to their defaults
// before each test.
class BatchExportDialog : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        multiSaveSettings() = {};
    }
    void withSpectra(int n)
    {
        create();
        fill(view(), n);
        // The source names count from zero, src/x0.spc upward. They are names alone: a test that
        // exports beside the sources has to create the src folder itself.
        for (int i = 0; i < n; ++i)
            view().Spektren[static_cast<std::size_t>(i)]->DateiName = path("src/x" + std::to_string(i) + ".spc");
        win->DetectCurrentview();
    }
    // Runs the command and drives the dialog while it is open.
    void withDialog(const std::function<void(TMultiSaveDia&)>& drive)
    {
        bool driven = false;
        // The timer is queued before the command runs, because execute blocks while the modal
        // dialog is open and the dialog's own event loop fires the callback.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TMultiSaveDia*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves just this lambda, so driven stays false and the check after
            // execute fails too.
            ASSERT_NE(d, nullptr);
            driven = true;
            drive(*d);
            // Closing happens here and not in the tests: even if an ASSERT in drive returns early,
            // the click still ends the modal loop and execute can return.
            d->AdvMetroButton2->click();
        });
        EXPECT_TRUE(ActionDataModule1()->execute("ActionBatchExport"));
        EXPECT_TRUE(driven);
    }
};

} // namespace

TEST_F(BatchExportDialog, EveryFormatAsSingleFilesAndAsOneFile)
{
    withSpectra(6);
    std::filesystem::create_directory(path("out"));
    const char* exts[] = {".spc", ".dx", ".csv", ".tqd", ".nir"};
    withDialog([&](TMultiSaveDia& d) {
        EXPECT_EQ(d.SaveType->count(), 5);
        d.NewLocation->click();
        d.EFileLocation->setText(QString::fromStdString(path("out")));
        d.CheckBoxSpekName->click();
        d.ESpekname->setText("run");
        // Each pass writes seven files, run_1 to run_6 and then one named all, so the five types
        // leave 35 files in the folder.
        for (int type = 0; type < 5; ++type) {
            d.SaveType->setCurrentIndex(type);
            d.SingleFiles->click();
            d.AdvMetroButton1->click();
            d.MultiFile->click();
            EXPECT_FALSE(d.CheckBoxLegends->isVisibleTo(&d));
            d.ESpekname->setText("all");
            d.AdvMetroButton1->click();
            // Without this the next type's single files would be numbered from "all" and the run_
            // names read back below would be missing.
            d.ESpekname->setText("run");
        }
        EXPECT_TRUE(d.ExportMemo->toPlainText().contains("export finished!"));
    });
    // The message after << is evaluated on failure alone, so front() is not called on an empty
    // list.
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
    for (const char* ext : exts) {
        // File numbers start at 1 but legends at s0, so run_1 must carry s0 and run_6 must carry
        // s5.
        for (int k = 1; k <= 6; ++k) {
            const std::string name = path("out/run_" + std::to_string(k) + ext);
            const SpekList one = LoadSpectrumListFromFile(name);
            ASSERT_EQ(one.size(), 1u) << name;
            EXPECT_NE(one[0]->Text1.str().find("s" + std::to_string(k - 1)), std::string::npos) << name;
            EXPECT_EQ(one[0]->OrdinatenWerte[6], 9) << name;
        }
        if (std::string_view(ext) == ".csv") {
            // One table: the legend line names all six.
            const std::vector<std::uint8_t> table = readWholeFile(path("out/all.csv"));
            EXPECT_NE(std::string(table.begin(), table.end()).find("s5"), std::string::npos);
            continue;
        }
        const SpekList all = LoadSpectrumListFromFile(path("out/all") + ext);
        EXPECT_EQ(all.size(), 6u) << ext;
    }
    // The choices stay for the next export, the base name does not.
    EXPECT_EQ(multiSaveSettings().SaveType, 4);
    // These are the choices of the last pass: type index 4, and 1 for the single common file.
    EXPECT_EQ(multiSaveSettings().SaveOutput, 1);
    // The name field still held "run" when the dialog closed, yet it is not stored; the folder
    // goes to the general options instead.
    EXPECT_TRUE(multiSaveSettings().SaveFilename.empty());
    EXPECT_EQ(options().Speicherordner, path("out"));
}

TEST_F(BatchExportDialog, ExistingNamesAreKeptAndMissingFoldersRefused)
{
    withSpectra(2);
    std::filesystem::create_directory(path("src"));
    // x1(1).spc is left free on purpose of the count: the second spectrum's number starts at 2,
    // not at 1, so the taken x1(2).spc moves it on to 3.
    for (const char* existing : {"src/x0.spc", "src/x1.spc", "src/x1(2).spc"})
        writeFileAtomically(path(existing), std::string_view("keep"));
    // With no legend the second spectrum falls back to my_file_name_2, numbered by its place in
    // the list counted from 1.
    view().Spektren[1]->Text1 = "";
    withDialog([&](TMultiSaveDia& d) {
        // Beside the sources: x0.spc becomes x0(1).spc, x1(2).spc is taken, so x1(3).spc.
        d.SameLocation->click();
        d.AdvMetroButton1->click();
        // A new location without a folder is refused.
        d.NewLocation->click();
        d.EFileLocation->clear();
        d.AdvMetroButton1->click();
        // Legends as names: an empty legend takes a name of its own.
        d.EFileLocation->setText(QString::fromStdString(path("src")));
        d.CheckBoxLegends->click();
        d.SaveType->setCurrentIndex(2);
        d.AdvMetroButton1->click();
    });
    // Four bytes is the length of "keep", so an overwritten file would show a different size.
    for (const char* kept : {"src/x0.spc", "src/x1.spc", "src/x1(2).spc"})
        EXPECT_EQ(readWholeFile(path(kept)).size(), 4u) << kept;
    for (const char* written : {"src/x0(1).spc", "src/x1(3).spc", "src/s0.csv", "src/my_file_name_2.csv"})
        EXPECT_TRUE(std::filesystem::exists(path(written))) << written;
    // Just the missing folder prompts; names that exist are stepped over silently. The size is
    // asserted first because the next line reads entry 0.
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], BatchNoFolderText);
}

// A format that refuses the spectra says why; the log does not report an export.
TEST_F(BatchExportDialog, ARefusedExportIsNotLoggedAsFinished)
{
    withSpectra(2);
    std::filesystem::create_directory(path("out"));
    view().Spektren[1]->StartX += 0.5; // another grid: one SPC file cannot hold both
    QString memo;
    withDialog([&](TMultiSaveDia& d) {
        d.SaveType->setCurrentIndex(0);
        d.MultiFile->click();
        d.EFileLocation->setText(QString::fromStdString(path("out")));
        d.ESpekname->setText("both");
        d.AdvMetroButton1->click();
        // The log is copied while the dialog is open, since the checks run after it has closed.
        memo = d.ExportMemo->toPlainText();
    });
    EXPECT_EQ(prompts->shown, std::vector<std::string>{std::string(SpcSameDimensionsText)});
    EXPECT_FALSE(memo.contains("export finished!")) << memo.toStdString();
    EXPECT_FALSE(std::filesystem::exists(path("out/both.spc")));
}

TEST_F(BatchExportDialog, NeedsTwoSpectra)
{
    // The command is called directly because withDialog expects it to succeed and to open a
    // dialog.
    withSpectra(1);
    EXPECT_FALSE(ActionDataModule1()->execute("ActionBatchExport"));
}

TEST_F(BatchExportDialog, LongListsAreLoggedInBlocks)
{
    // With 25 spectra each file adds its own line, then comes the closing line: 26 steps of 1.
    // With 40 the log grows by 1, nine times 4, then 3, which makes 40, and the closing line again
    // adds 1.
    const struct {
        int n;
        std::vector<int> linesAdded; // by each change of the log, after its two header lines
    } cases[] = {
        {25, std::vector<int>(26, 1)},
        {40, {1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 1}},
    };
    for (const auto& c : cases) {
        // SetUp resets once per test, but this loop exports twice, so the second case needs its
        // own reset.
        multiSaveSettings() = {};
        withSpectra(c.n);
        std::filesystem::create_directory(path("log" + std::to_string(c.n)));
        std::vector<int> counts;
        withDialog([&](TMultiSaveDia& d) {
            d.NewLocation->click();
            d.EFileLocation->setText(QString::fromStdString(path("log" + std::to_string(c.n))));
            d.SaveType->setCurrentIndex(2);
            // Connected before the export starts so that no change is missed. The dialog as
            // context ends the connection with it.
            QObject::connect(d.ExportMemo, &QPlainTextEdit::textChanged, &d, [&] {
                const QString text = d.ExportMemo->toPlainText();
                const int lines = text.isEmpty() ? 0 : static_cast<int>(text.count('\n')) + 1;
                // A change that leaves the line count as it was is skipped, otherwise it would
                // appear as a step of 0.
                if (counts.empty() || counts.back() != lines)
                    counts.push_back(lines);
            });
            d.AdvMetroButton1->click();
        });
        // Steps are measured from the first count of 2, the finished header. The assertion must
        // precede the loop, which starts one past this position.
        const auto header = std::find(counts.begin(), counts.end(), 2);
        ASSERT_NE(header, counts.end()) << c.n;
        std::vector<int> added;
        // Differences of neighbouring counts: 2, 3, 7 gives the steps 1 and 4.
        for (auto it = header + 1; it != counts.end(); ++it)
            added.push_back(*it - *(it - 1));
        EXPECT_EQ(added, c.linesAdded) << c.n;
        EXPECT_EQ(counts.back(), 2 + c.n + 1) << c.n;
    }
}

TEST_F(BatchExportDialog, DarkStylesDarkenTheDialog)
{
    withSpectra(2);
    const int light = options().AppStyle;
    const auto lightness = [](QWidget* w) {
        // The middle pixel of the rendered widget is measured, so the test sees what is painted
        // and not just what the palette says.
        const QImage image = w->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2).lightness();
    };
    for (const int style : {9, 12}) {
        win->ChangeAppStyle(style);
        withDialog([&](TMultiSaveDia& d) {
            EXPECT_LT(lightness(d.ExportMemo), 100) << style;
            EXPECT_LT(lightness(d.ESpekname), 100) << style;
            // Texts stay readable: light on the dark ground.
            EXPECT_GT(d.ExportMemo->palette().color(QPalette::Text).lightness(), 128) << style;
            EXPECT_GT(d.CheckBoxLegends->palette().color(QPalette::WindowText).lightness(), 128) << style;
        });
    }
    win->ChangeAppStyle(light);
    // A dialog opened after the return to the first style must be light again, so nothing dark is
    // carried over from the earlier ones.
    withDialog([&](TMultiSaveDia& d) { EXPECT_GT(lightness(d.ExportMemo), 200); });
}
