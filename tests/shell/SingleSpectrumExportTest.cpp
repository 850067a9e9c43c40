// JCAMP-DX, SPC and RRUFF files of one spectrum, written from the main window as the program
// creates it; the dialogs are answered by the scripted prompts or driven while they are open.

#include "ShellFixture.h"

#include "shell/Commands.h"
#include "shell/RruffDialog.h"
#include "shell/SaveCommands.h"

#include "core/FileIO.h"
#include "formats/OpenPipeline.h"
#include "formats/RruffGggReaders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace ardeno;

namespace {

class SingleSpectrumExport : public test::ShellFixture {
protected:
    void withSpectra(int n)
    {
        create();
        fill(view(), n);
        win->DetectCurrentview();
    }
    bool run(const char* id) { return ActionDataModule1()->execute(id); }
};

TEST_F(SingleSpectrumExport, SaveDataAsWritesTheChosenSpectrumAsJcampOrSpc)
{
    withSpectra(3);
    const struct {
        const char* typed;
        int filter;
        const char* written;
    } cases[] = {{"one.txt", 1, "one.spc"}, {"two", 2, "two.dx"}};
    for (const auto& c : cases) {
        prompts->fileAnswers.push_back(FileDialogAnswer{{path(c.typed)}, c.filter});
        prompts->choiceAnswers.push_back(1);
        prompts->choiceOptions.clear();
        run("ActionSaveDataAs");
        ASSERT_EQ(prompts->choiceOptions.size(), 1u) << c.written;
        EXPECT_EQ(prompts->choiceOptions[0], (std::vector<std::string>{"s0", "s1", "s2"}));
        const SpekList back = LoadSpectrumListFromFile(path(c.written));
        ASSERT_EQ(back.size(), 1u) << c.written;
        EXPECT_EQ(back[0]->Text1.str(), "s1");
        EXPECT_EQ(back[0]->AnzahlWerte, 9);
        EXPECT_NEAR(back[0]->OrdinatenWerte[6], 9, 1e-5);
    }
    // Cancelling the choice writes nothing.
    prompts->fileAnswers.push_back(FileDialogAnswer{{path("none.dx")}, 2});
    prompts->choiceAnswers.push_back(-1);
    run("ActionSaveDataAs");
    EXPECT_FALSE(fileExists(path("none.dx")));
}

TEST_F(SingleSpectrumExport, RruffDialogTakesTheHeaderOverAndWritesTheFinalName)
{
    withSpectra(2);
    // The second spectrum was read from a RRUFF file.
    Spek_Type& rruff = *view().Spektren[1];
    rruff.Typ = RruffFormatCode;
    rruff.xachse = xunit::RamanShift;
    rruff.Text2 = "##NAMES=Quartz  ##LOCALITY=Brazil";
    rruff.Text3 = "##RRUFFID=R040031  ##CHEMISTRY=SiO2";
    writeFileAtomically(path("sample.rruff"), std::string_view("old"));
    // The final name exists: the first answer is refused, the second is written.
    prompts->fileAnswers.push_back(FileDialogAnswer{{path("sample.txt")}, 0});
    prompts->yesNoAnswers.push_back(false);
    prompts->fileAnswers.push_back(FileDialogAnswer{{path("fresh.txt")}, 0});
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
    prompts->yesNoAnswers.push_back(false);
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TRRUFFDia*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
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
