// The automation view as a user drives it through the main window: the step list and its
// picker, the panels, saving and loading sequences, running them over loaded spectra and over
// a folder in batches, stopping, and the one-click sequence of the KWP edition.

#include "ShellFixture.h"

#include "automation/AutomationFrame.h"
#include "automation/SeqSettingsDia.h"
#include "automation/StepPanels.h"
#include "automation/StepRun.h"
#include "core/Bytes.h"
#include "core/EventPump.h"
#include "core/FileIO.h"
#include "core/MultiFit.h"
#include "core/OperationSettings.h"
#include "core/Undo.h"
#include "core/Utils.h"
#include "platform/Platform.h"
#include "processing/Fluorescence.h"
#include "view/PeakLabels.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/ViewPager.h"
#include "shell/Commands.h"
#include "shell/CommandsAutomate.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>

#include <fstream>

using namespace ardeno;

namespace {

// Picker nodes used below.
constexpr int FromFiles = 1, UseLoaded = 2, RemoveSpikes = 5, SimpleBaseline = 8, Subtract = 22, SubtractBlank = 42,
              ShowFinal = 47, SaveBatch = 49;

// Steps are added and run through the same commands the user has, and parameters are set by
// control name. The accessors look the frame up at each call, so they follow the window when a
// test destroys and recreates it.
class AutomationView : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        platform::installEventPump(); // as main() does: a run pumps messages between steps
    }
    void TearDown() override
    {
        ShellFixture::TearDown();
        // The pump is shared by the whole process. It is cleared after the base class has
        // finished, so that it does not reach into the tests that follow.
        eventPump() = {};
    }
    // Static, so that a callback without captures, such as the one that stops a run, can call it.
    static bool run(const char* id) { return ActionDataModule1()->execute(id); }
    TFrameAutomation& automation() { return *win->CurrentAutomationFrame; }
    // Creates the window only when there is none, so a test can prepare one with create() first.
    // The returned frame belongs to the window, and the reference is dead after win.reset().
    TFrameAutomation& openAutomation()
    {
        if (!win)
            create();
        // EXPECT and not ASSERT, since ASSERT needs a function that returns void.
        EXPECT_TRUE(run("ActionCreateAutomationPage"));
        return automation();
    }
    // The add command puts a still untyped step behind the current one and makes it current. The
    // pick then gives that step its method, which is why the order of the two calls matters.
    void addStep(int node)
    {
        run("ActionAutomate_MethodAdd");
        automation().atcbAutomationSteps->pick(node);
    }
    void select(int index) { automation().avplAutomationSteps->setCurrentRow(index); }
    std::vector<std::string> captions()
    {
        std::vector<std::string> out;
        for (int i = 0; i < automation().stepCount(); ++i)
            out.push_back(automation().stepCaption(i));
        return out;
    }
    // The protocol's lines without their time stamps.
    std::vector<std::string> protocol()
    {
        std::vector<std::string> out;
        for (const QString& line : automation().mRunProtocoll->toPlainText().split('\n', Qt::SkipEmptyParts))
            out.push_back(line.mid(line.indexOf(": ")).toStdString());
        return out;
    }
    std::vector<std::string> endLines()
    {
        std::vector<std::string> out;
        // The prefix matches the plain end, the end of a batch and the end after an interruption,
        // so the result shows the run's course in order.
        for (const std::string& l : protocol())
            if (l.starts_with(": Processing finished"))
                out.push_back(l);
        return out;
    }
    // Reads a control as type T. When the control holds another type, the mismatch is reported and
    // T{} returned, so the test goes on instead of ending in an exception from std::get.
    template <class T>
    T value(const char* control)
    {
        const FieldValue v = automation().controlValue(control);
        EXPECT_TRUE(std::holds_alternative<T>(v)) << control;
        return std::holds_alternative<T>(v) ? std::get<T>(v) : T{};
    }
    // Looks only below the parameter panels. The result is null when no control there has both
    // this name and this type.
    template <class W>
    W* control(const char* name)
    {
        return automation().apAutomationParameters->findChild<W*>(name);
    }
    QString shownPanel() { return automation().shownPanel()->objectName(); }
    // n own list files of one spectrum each in a folder of their own.
    std::string folderOfFiles(int n)
    {
        // path() gives the full folder for mkpath, while the names passed to writeTqd below are
        // relative to the test's folder. Both contain n, so folders of different sizes stay apart.
        const std::string dir = path("in" + std::to_string(n));
        QDir().mkpath(QString::fromStdString(dir));
        for (int i = 0; i < n; ++i) {
            char name[32];
            // Two digits with a leading zero, so that sorting by name is sorting by number: 25
            // files run from in25/f00.tqd to in25/f24.tqd.
            std::snprintf(name, sizeof name, "in%d/f%02d.tqd", n, i);
            writeTqd(name, 1);
        }
        return dir + "/";
    }
    void folderMode(const std::string& folder, bool batches, int size)
    {
        // Choice 1 of the input control reads a folder, choice 0 asks for files. The size is
        // passed on unchecked, so a test can hand in 0 as well.
        TFrameAutomation& a = automation();
        a.setControlValue("aorgAut_Datain_FromFiles", std::int32_t(1));
        a.setControlValue("aebAut_DataIn_FromFiles", folder);
        a.setControlValue("aocbAut_DataIn_useChunks", batches);
        a.setControlValue("aeAut_DataIn_Chunks", std::int32_t(size));
    }
    // Runs fn once, from the event loop, when a protocol line containing text appears.
    void whenProtocolSays(const std::string& text, std::function<void()> fn)
    {
        auto* memo = automation().mRunProtocoll;
        // The text stays in the memo, so each later change would match again. The shared flag lets
        // fn run once; it is shared because the lambda cannot change a plain captured copy.
        auto done = std::make_shared<bool>(false);
        QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, text, fn, done] {
            // The whole memo is searched, not just the new line, so text that is already there
            // counts at the next change.
            if (*done || !memo->toPlainText().contains(QString::fromStdString(text)))
                return;
            *done = true;
            // A delay of 0 lets the append that caused the signal finish. During a run fn is then
            // called when the run next pumps its events, so it acts in the middle of the run. The
            // memo as context drops the call if the memo is gone.
            QTimer::singleShot(0, memo, fn);
        });
    }
};

// One sequence goes through its whole life: built, saved, cleared, loaded, run on spectra already
// in the view, then switched to files and run twice in batches, the first time with a stop.
TEST_F(AutomationView, ASequenceIsSavedLoadedAndRunOnLoadedSpectraAndOverFilesInBatches)
{
    TFrameAutomation& a = openAutomation();
    EXPECT_EQ(win->CurrentPageType, ViewKind::Automation);
    EXPECT_EQ(win->AdvToolBarPager1->activePage()->objectName(), "atpAutomate");
    EXPECT_EQ(a.objectName(), "FrameAutomation2");
    EXPECT_EQ(view().objectName(), "FrameSequenceSpectra2") << "the run's spectra view is the page's own";

    addStep(UseLoaded);
    addStep(RemoveSpikes);
    addStep(SaveBatch);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Data Input:  Use Loaded Spectra", "Process:  Remove Spikes",
                                                     "Data Output:  Save Data (Batch)"}));
    // The step added last stays current, so its panel is the one in view.
    EXPECT_EQ(shownPanel(), "apAut_DataOut_BatchExport");
    a.setControlValue("ase_SpikeWidth", std::int32_t(5));
    a.setControlValue("aocb_KeepLegend_Spikes", true);
    a.setControlValue("SaveType", std::int32_t(3));

    // Saved under a name without extension: the sequence extension is added.
    prompts->fileAnswers.push_back({{path("mine")}, 0});
    ASSERT_TRUE(run("ActionAutomate_SaveSq"));
    ASSERT_TRUE(fileExists(path("mine.tqps")));
    EXPECT_EQ(win->CurrentPage->caption(), "mine");

    run("ActionAutomate_ClearSq");
    EXPECT_EQ(a.stepCount(), 0);
    EXPECT_EQ(shownPanel(), "apAut_EmptyPanel");
    // All three controls are moved away from what was saved, so the 5, true and 3 checked after
    // loading can only come from the file.
    a.setControlValue("ase_SpikeWidth", std::int32_t(2));
    a.setControlValue("aocb_KeepLegend_Spikes", false);
    a.setControlValue("SaveType", std::int32_t(0));

    prompts->fileAnswers.push_back({{path("mine.tqps")}, 0});
    ASSERT_TRUE(run("ActionAutomate_LoadSq"));
    EXPECT_EQ(captions().size(), 3u);
    EXPECT_EQ(captions()[1], "Process:  Remove Spikes");
    EXPECT_EQ(a.stepImage(1), 62);
    EXPECT_EQ(value<std::int32_t>("ase_SpikeWidth"), 5);
    EXPECT_TRUE(value<bool>("aocb_KeepLegend_Spikes"));
    EXPECT_EQ(value<std::int32_t>("SaveType"), 3);
    EXPECT_EQ(prompts->fileDialogs.back().folder, tmp.path().toStdString() + "/") << "the folder just used";

    // On the loaded spectra: spectra without a folder of their own are not saved; they stay.
    fill(view(), 3);
    // Emptied first, so that the check after the run speaks of this run alone.
    prompts->shown.clear();
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    EXPECT_TRUE(prompts->shown.empty());
    // The save step counts the three spectra but names no last file, as none of them was written.
    EXPECT_EQ(protocol(), (std::vector<std::string>{": Starting processing sequence",
                                                     ": \"Remove Spikes\" executed for 3 spectra",
                                                     ": \"Save Data (Batch)\" executed for 3 spectra. Last file: ",
                                                     ": Processing finished"}));
    EXPECT_EQ(view().Spektren.size(), 3u);
    EXPECT_EQ(a.ampbRunSequence->value(), 30);
    EXPECT_FALSE(a.Running);
    EXPECT_EQ(a.shownPanel(), a.apAut_RunPanel);

    // Over 25 files in batches of 10, stopped during the second batch.
    select(0);
    // Picking a method while a typed step is current changes that step in place; the sequence
    // keeps its three steps.
    a.atcbAutomationSteps->pick(FromFiles);
    EXPECT_EQ(captions()[0], "Data Input:  From Files");
    folderMode(folderOfFiles(25), true, 10);
    // The batch save writes into a folder of its own, not among the input files.
    QDir().mkpath(QString::fromStdString(path("out")));
    a.setControlValue("SaveLocation", std::int32_t(1));
    a.setControlValue("EFileLocation", path("out"));
    // Registered before the run, since the run command returns only when the run is over. The stop
    // comes during the pumping of the second batch.
    whenProtocolSays("batch 1 of 2", [] { run("ActionAutomate_StopSq"); });
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    const std::string spikes = ": \"Remove Spikes\" executed for 10 spectra";
    // The three spectra filled in earlier are removed once, before the first batch. The second
    // batch has loaded its ten files when the stop takes effect, so its "From Files" line is there
    // but no "Remove Spikes" line follows.
    EXPECT_EQ(protocol(), (std::vector<std::string>{
                              ": Starting processing sequence", ": Removing previous content: 3 spectra.",
                              ": \"From Files\" executed, resulting in 10 spectra.", spikes,
                              ": \"Save Data (Batch)\" executed for 10 spectra. Last file: " + path("out") + "/f09.tqd",
                              ": Processing finished: batch 1 of 2",
                              ": \"From Files\" executed, resulting in 10 spectra.",
                              ": Processing finished. Incomplete due to user interruption. Results not shown."}));
    EXPECT_TRUE(a.Interrupted);
    EXPECT_FALSE(a.Running);
    EXPECT_TRUE(view().Spektren.empty()) << "undrawn batch spectra go at the end of each batch";

    // The next run is not interrupted.
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    // 25 files in tens make two full batches and a rest of five. The full ones are numbered "of
    // 2", and the rest ends with the "final batch" line.
    EXPECT_EQ(endLines(), (std::vector<std::string>{": Processing finished: batch 1 of 2",
                                                     ": Processing finished: batch 2 of 2",
                                                     ": Processing finished: final batch"}));
    // protocol() builds a new vector at each call, so it is kept here: begin and end must come
    // from the same one.
    const std::vector<std::string> lines = protocol();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), ": \"From Files\" executed, resulting in 5 spectra."), 1);
}

// One folder run: how many files, the batch size typed in, and the end lines expected in order.
// The name becomes part of the test's name.
struct BatchCase {
    const char* name;
    int files, size;
    std::vector<std::string> ends;
};

class Batches : public AutomationView, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(Batches, EndEachBatchWithItsLine)
{
    const BatchCase& c = GetParam();
    openAutomation();
    // The shortest sequence that can run over a folder: an input step and an output step that
    // needs no parameters.
    addStep(FromFiles);
    addStep(ShowFinal);
    folderMode(folderOfFiles(c.files), true, c.size);
    run("ActionAutomate_RunSq");
    EXPECT_EQ(endLines(), c.ends);
}

// The number behind "of" is files divided by size, rounded down, and the last batch says "final
// batch" instead of its number. So 20 by 10 gives 1 of 2 and final, without a line "2 of 2", and
// 30 by 100 gives final alone. Size 0 acts as 1, so two files make two batches.
const BatchCase batchCases[] = {
    {"TwentyInTens", 20, 10, {": Processing finished: batch 1 of 2", ": Processing finished: final batch"}},
    {"ThirtyInHundreds", 30, 100, {": Processing finished: final batch"}},
    {"BatchSizeZeroReadsAsOne", 2, 0, {": Processing finished: batch 1 of 2", ": Processing finished: final batch"}},
};

// GoogleTest allows only letters, digits and underscores in these names, so the names in the table
// have neither spaces nor signs.
INSTANTIATE_TEST_SUITE_P(Folder, Batches, ::testing::ValuesIn(batchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows the list and Item_Index together, since commands act on the current step and each one
// must leave a valid step current.
TEST_F(AutomationView, StepsAreAddedRemovedAndMovedAroundTheCurrentOne)
{
    TFrameAutomation& a = openAutomation();
    run("ActionAutomate_ClearSq");
    EXPECT_EQ(shownPanel(), "apAut_EmptyPanel") << "clearing an empty list only shows the empty panel";
    run("ActionAutomate_MethodAdd");
    // A step that has been added but not typed carries this neutral caption.
    EXPECT_EQ(captions(), std::vector<std::string>{"Processing Step"});
    EXPECT_EQ(a.Item_Index, 0);
    a.atcbAutomationSteps->pick(UseLoaded);
    addStep(SimpleBaseline);
    addStep(ShowFinal);
    // With step 1 current, the new step lands at index 2, before "Show Final Spectra", and becomes
    // current itself.
    select(1);
    addStep(RemoveSpikes);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Data Input:  Use Loaded Spectra", "Process:  Simple Baseline",
                                                     "Process:  Remove Spikes", "Data Output:  Show Final Spectra"}));
    EXPECT_EQ(a.Item_Index, 2);

    select(0);
    run("ActionAutomate_MethodUp");
    EXPECT_EQ(captions()[0], "Data Input:  Use Loaded Spectra") << "the first step does not move up";
    run("ActionAutomate_MethodDown");
    EXPECT_EQ(captions()[1], "Data Input:  Use Loaded Spectra");
    // The current mark moves along with the step, from 0 to 1, so a second move would act on the
    // same step.
    EXPECT_EQ(a.Item_Index, 1);
    select(3);
    run("ActionAutomate_MethodDown");
    EXPECT_EQ(captions()[3], "Data Output:  Show Final Spectra") << "the last step does not move down";

    run("ActionAutomate_MethodRemove");
    // Four steps with index 3 current become three, whose last index is 2.
    EXPECT_EQ(a.Item_Index, 2) << "removing the last step makes the one before it current";
    select(0);
    // "Simple Baseline" stands first after the move above. Removing it keeps index 0 current,
    // which is now "Use Loaded Spectra".
    run("ActionAutomate_MethodRemove");
    EXPECT_EQ(a.Item_Index, 0);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Data Input:  Use Loaded Spectra", "Process:  Remove Spikes"}));

    // The toolbar beside the list runs the same commands.
    a.AdvGlowButton6->click();
    EXPECT_EQ(a.stepCount(), 3);
}

// The picker's tree holds categories as well as methods. Only a method may change a step, and only
// when there is a current one.
TEST_F(AutomationView, ThePickerTypesOnlyASelectedStepWithAMethod)
{
    TFrameAutomation& a = openAutomation();
    a.atcbAutomationSteps->pick(RemoveSpikes);
    EXPECT_EQ(a.stepCount(), 0) << "no step selected: nothing to type";
    addStep(SimpleBaseline);
    a.atcbAutomationSteps->pick(3); // the category "Process"
    // The step keeps its caption and its image; only the picker's own text goes back to the
    // prompt.
    EXPECT_EQ(captions()[0], "Process:  Simple Baseline");
    EXPECT_EQ(a.atcbAutomationSteps->text(), "Select Method");
    EXPECT_EQ(a.stepImage(0), 59);

    // Selecting a Simple Baseline step checks its keep-legend box again.
    a.setControlValue("aocb_KeepLegend_simpleBaseline", false);
    // Adding another step moves the selection away, so that select(0) below is a real change of
    // the current step and not a repeat.
    addStep(ShowFinal);
    select(0);
    EXPECT_TRUE(value<bool>("aocb_KeepLegend_simpleBaseline"));
    EXPECT_EQ(shownPanel(), "apAut_ProcessSimpleBaseline");
    select(1);
    EXPECT_EQ(shownPanel(), "apAut_EmptyPanel") << "a type without parameters";

    addStep(SubtractBlank);
    EXPECT_EQ(shownPanel(), "apAut_FluorescenceSubtractBlank") << "not the Transform Subtract panel";
    // The two methods share the word "Subtract" in their names, so both are added to show that
    // each one finds its own panel.
    addStep(Subtract);
    EXPECT_EQ(shownPanel(), "apAut_TransformSubtract");
}

// The options and the files in the data folder have to be in place before the page opens, because
// its panels take their start values from them as they are built. The second half opens the page
// again without those files.
TEST_F(AutomationView, PanelsStartFromTheOptionsAndTheShippedLists)
{
    create(); // its creation sets the options' start values
    options().Process_Spike_MaxWidth = 6;
    options().Process_Raman_FullRangeCutoff = true;
    removePeakSettings().PeakPosition = 656.3;
    removePeakSettings().PeakHalfWidth = 4;
    mixAnalysis().PureComponents = writeTqd("pure.tqd", 2);
    const std::string data = coreSettings().DataFolder;
    for (const char* name : {"XRF_labels.csv", "LIBS_labels.csv"})
        std::ofstream(data + name) << "position,label\n";
    // Each line is a solvent followed by its band positions, one for Water and two for Ethanol.
    // The number of bands does not matter for the list: two lines give two solvents.
    std::ofstream(data + "RamanBands.csv") << "Water;3400\nEthanol;2900;1450\n";
    // The label names are reset after the files are written, so that the page finds the two new
    // lists.
    resetCustomLabelNames();
    TFrameAutomation& a = openAutomation();
    // The page has taken what it needs, so the files go at once. After the second reset the names
    // collected below are the shipped ones alone.
    for (const char* name : {"XRF_labels.csv", "LIBS_labels.csv", "RamanBands.csv"})
        std::remove((data + name).c_str());
    resetCustomLabelNames();
    // The lists the program ships take part as well.
    QStringList shipped;
    for (const std::string& n : customLabelNames())
        shipped << QString::fromStdString(n);
    QStringList expectedNames = shipped;
    expectedNames << "LIBS" << "XRF";
    // A shipped list may bear one of the two names, and it must then be expected once. Both sides
    // are sorted, as the order in the box is not checked.
    expectedNames.removeDuplicates();
    expectedNames.sort();

    EXPECT_EQ(value<std::int32_t>("ase_SpikeWidth"), 6);
    EXPECT_EQ(value<std::int32_t>("aorgFullRangeCutoff"), 0);
    // The full range option selects the first choice, and with it the start field has no use and
    // is disabled.
    EXPECT_FALSE(control<QLineEdit>("ae_RamanStart")->isEnabled());
    auto* grid = control<QTableWidget>("asgPeakGrid");
    EXPECT_EQ(grid->item(0, 0)->text(), "Peak position");
    // Row 0 holds the headings, so the peak from the settings stands in row 1, with its position
    // before its half width.
    EXPECT_EQ(grid->item(1, 0)->text(), "656.3");
    EXPECT_EQ(grid->item(1, 1)->text(), "4");
    auto* labels = control<QComboBox>("aocb_LabelType");
    EXPECT_TRUE(labels->isEnabled());
    QStringList names;
    for (int i = 0; i < labels->count(); ++i)
        names << labels->itemText(i);
    names.sort();
    EXPECT_EQ(names, expectedNames);
    auto* solvents = control<QComboBox>("aocb_RamanSolvents");
    ASSERT_EQ(solvents->count(), 2);
    EXPECT_EQ(solvents->itemText(1), "Ethanol");
    EXPECT_EQ(a.RamanSolvents.size(), 2);
    EXPECT_EQ(solvents->currentText(), "Water");
    EXPECT_EQ(control<QTableWidget>("asgRangeGrid")->item(0, 24)->text(), "range24");
    auto* known = control<QListWidget>("clbKnownSpectra");
    ASSERT_EQ(known->count(), 2);
    // The file holds two spectra; the second is listed with the number 1.
    EXPECT_EQ(known->item(1)->text(), "pure.tqd 1");
    EXPECT_EQ(known->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(PureComponentSpectra().size(), 2u);
    EXPECT_EQ(control<QLabel>("lPureComponentsFilename")->text(), "filename: \npure.tqd");

    // Without the data folder's label lists and band table: the lists the program ships (the
    // built-in label types, disabled, when it ships none) and the solvents of its band table.
    win.reset();
    // This list lives outside the window and survives its reset, so it is emptied by hand before
    // the next page opens.
    PureComponentSpectra().clear();
    openAutomation();
    EXPECT_EQ(control<QComboBox>("aocb_LabelType")->isEnabled(), !shipped.empty());
    EXPECT_EQ(control<QComboBox>("aocb_LabelType")->count(), shipped.empty() ? 3 : static_cast<int>(shipped.size()));
    EXPECT_EQ(control<QComboBox>("aocb_RamanSolvents")->count(), static_cast<int>(ramanBandLines().size()));
    EXPECT_EQ(control<QComboBox>("aocb_RamanSolvents")->itemText(0), "Water");
}

TEST_F(AutomationView, PanelChoicesSetTheStatesThatDependOnThem)
{
    create();
    // Done before the automation page opens: afterwards view() would mean that page's own spectra
    // view.
    fill(view(), 1);
    view().Spektren[0]->DateiName = "/data/run7.csv";
    TFrameAutomation& a = openAutomation();
    // Multi-file export proposes the first spectrum's file name of the current spectra view.
    win->AdvOfficePager1->setActivePage(win->AdvOfficePager1->page(0));
    // The spectra page is active again, and the window must take notice before the export panel
    // asks for the current view. The automation frame stays reachable through the window.
    win->DetectCurrentview();
    // A real click and not setControlValue, so that whatever depends on the choice follows as it
    // does for a user.
    control<automationui::RadioGroupBox>("SaveOutput")->item(1)->click();
    // The folder and the extension are cut off: "/data/run7.csv" gives "run7".
    EXPECT_EQ(value<std::string>("ESpekname"), "run7");
    EXPECT_EQ(value<std::int32_t>("SaveLocation"), 1);
    EXPECT_TRUE(value<bool>("CheckBoxSpekName"));
    // isVisibleTo asks whether the box would be seen if its panel were. isVisible would be false
    // in any case, since the window is never shown here.
    EXPECT_FALSE(control<QCheckBox>("CheckBoxLegends")->isVisibleTo(a.panel("apAut_DataOut_BatchExport")));

    // Use default values brings the option's start value back.
    a.setControlValue("aeNewStart", 123.0);
    // Unchecked first, because a click toggles: the next click is then sure to switch the default
    // on.
    control<QCheckBox>("aocbDefaultValues_Resample")->setChecked(false);
    control<QCheckBox>("aocbDefaultValues_Resample")->click();
    EXPECT_EQ(value<double>("aeNewStart"), options().Process_Resample_NewStart);

    // The averaging selection shows its own sub-panel.
    control<automationui::RadioGroupBox>("aorg_AverageSelectionType")->item(2)->click();
    QWidget* panel = a.panel("apAut_TransformAverage");
    EXPECT_TRUE(panel->findChild<QWidget*>("apAverageNumbering")->isVisibleTo(panel));
    EXPECT_FALSE(panel->findChild<QWidget*>("apAveragePattern")->isVisibleTo(panel));
}

TEST_F(AutomationView, LoadingAFileSetsThePanelsWithinTheirLimits)
{
    // The file is written by hand to hold values the program's own controls would not give. After
    // the head and the number of steps, each step is its caption followed by its panel's values in
    // a fixed order, with no length, so a value read wrongly shifts all that follow.
    ByteWriter w;
    WriteUtf8String16(w, SequenceMagic);
    w.f64le(112);
    w.i32le(3);
    WriteUtf8String16(w, "Data Input:  From Files");
    w.i32le(7); // no such selection
    WriteUtf8String16(w, "/nowhere/");
    w.u8(1);
    w.i32le(0); // batches of 0 files
    WriteUtf8String16(w, "Process:  Remove a Peak");
    w.u8(0);
    w.i32le(31); // one row more than the grid holds
    // Each row is a pair of doubles, position and width, from 400 up to 430.
    for (int i = 0; i < 31; ++i) {
        w.f64le(400 + i);
        w.f64le(1);
    }
    WriteUtf8String16(w, "Analyze:  Extract Data");
    for (int i = 0; i < 23; ++i)
        w.u8(0);
    w.i32le(0);
    w.u8(1);
    // The number of ranges, followed by a name and two limits for each.
    w.i32le(2);
    for (const char* name : {"band", "tail"}) {
        WriteUtf8String16(w, name);
        w.f64le(1);
        w.f64le(2);
    }
    w.u8(1);
    w.i32le(1);
    w.f64le(550);
    WriteUtf8String16(w, "/out/");
    w.u8(0);
    writeFileAtomically(path("limits.tqps"), w.buffer());

    TFrameAutomation& a = openAutomation();
    auto* range = control<QTableWidget>("asgRangeGrid");
    // A leftover in a column that the file's two ranges do not reach. Loading has to clear it and
    // give the column its plain heading back.
    range->setItem(1, 3, new QTableWidgetItem("9"));
    // Set to 0 beforehand, so that the refused 7 leaves a known value behind.
    a.setControlValue("aorgAut_Datain_FromFiles", std::int32_t(0));
    ASSERT_TRUE(a.LoadSequence(path("limits.tqps")));
    EXPECT_EQ(value<std::int32_t>("aorgAut_Datain_FromFiles"), 0) << "a choice out of range leaves the control";
    // The stored batch size 0 is raised to the lowest allowed one.
    EXPECT_EQ(value<std::int32_t>("aeAut_DataIn_Chunks"), 1);
    // The row too many is read but not kept: the ranges of the step behind it arrive intact, which
    // they would not if the reader had stopped after 30 rows.
    EXPECT_EQ(value<PeakRows>("asgPeakGrid").size(), 30u);
    EXPECT_EQ(range->item(0, 2)->text(), "tail");
    EXPECT_EQ(range->item(0, 3)->text(), "range3");
    EXPECT_TRUE(range->item(1, 3)->text().isEmpty());
    EXPECT_EQ(value<ValueRows>("asgValuesGrid"), ValueRows{550});
}

TEST_F(AutomationView, AFileOfAnotherKindLeavesTheSequenceAndADamagedOneKeepsWhatWasRead)
{
    openAutomation();
    addStep(UseLoaded);
    // The length 7 is given because the text holds a zero byte, at which a plain C string would
    // end.
    writeFileAtomically(path("other.tqps"), std::string("\x05\x00hello", 7));
    prompts->fileAnswers.push_back({{path("other.tqps")}, 0});
    run("ActionAutomate_LoadSq");
    // The file is refused before the list is touched, so the step added above is still there.
    EXPECT_EQ(captions(), std::vector<std::string>{"Data Input:  Use Loaded Spectra"});
    ASSERT_FALSE(prompts->shown.empty());
    EXPECT_EQ(prompts->shown.back(), "the file: other.tqps\nis not a Ardeno processing sequence");

    // The head promises two steps, but the data ends after one byte of the second step's values.
    // What was read up to there stays: both captions and the value of the first step.
    ByteWriter w;
    WriteUtf8String16(w, SequenceMagic);
    w.f64le(112);
    w.i32le(2);
    WriteUtf8String16(w, "Process:  SNV");
    w.u8(1);
    WriteUtf8String16(w, "Process:  Remove Spikes");
    w.u8(1); // cut here
    writeFileAtomically(path("cut.tqps"), w.buffer());
    prompts->fileAnswers.push_back({{path("cut.tqps")}, 0});
    run("ActionAutomate_LoadSq");
    EXPECT_EQ(captions(), (std::vector<std::string>{"Process:  SNV", "Process:  Remove Spikes"}));
    // Loading the damaged file stops with the stream's own error, which is shown to the user and
    // not swallowed.
    EXPECT_NE(prompts->shown.back().find("Stream read error"), std::string::npos);
    EXPECT_TRUE(value<bool>("aocb_KeepLegend_SNV"));
}

// First nothing to save, then a name whose extension is replaced. The user picked kept.txt, so the
// question about kept.tqps has to come from the save command itself.
TEST_F(AutomationView, SaveAsksBeforeTheAddedExtensionReplacesAFile)
{
    openAutomation();
    prompts->shown.clear();
    run("ActionAutomate_SaveSq");
    EXPECT_EQ(prompts->shown, std::vector<std::string>{NothingToSaveText});
    addStep(UseLoaded);
    writeFileAtomically(path("kept.tqps"), std::string("old"));
    prompts->fileAnswers.push_back({{path("kept.txt")}, 0});
    prompts->yesNoAnswers.push_back(false);
    run("ActionAutomate_SaveSq");
    // Three bytes are the "old" written above; a saved sequence would be longer.
    EXPECT_EQ(readWholeFile(path("kept.tqps")).size(), 3u) << "refused: the other file stays";
    EXPECT_NE(prompts->shown.back().find("kept.tqps already exists"), std::string::npos);
    EXPECT_FALSE(fileExists(path("kept.txt")));
}

// Goes through the refusals: no automation page open, no steps, no input step, an input step
// without spectra, and finally an input that finds no files.
TEST_F(AutomationView, RunRefusesWhatCannotRun)
{
    create();
    // Whatever the start of the window has shown is dropped, so that the comparison below sees one
    // message.
    prompts->shown.clear();
    run("ActionAutomate_RunSq");
    EXPECT_EQ(prompts->shown, std::vector<std::string>{SwitchToAutomationText});

    TFrameAutomation& a = openAutomation();
    const struct {
        std::vector<int> steps;
        std::string message;
    } cases[] = {
        {{}, NothingToExecuteText},
        {{ShowFinal, SaveBatch}, DataInputMissingText},
        {{UseLoaded}, NoSpectraLoadedText},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty list, since the steps of the case before would still be
        // there.
        run("ActionAutomate_ClearSq");
        for (int node : c.steps)
            addStep(node);
        prompts->shown.clear();
        run("ActionAutomate_RunSq");
        EXPECT_EQ(prompts->shown, std::vector<std::string>{c.message});
        EXPECT_FALSE(a.Running);
    }

    // From Files: a cancelled file dialog, or no folder and no folder chosen, loads nothing.
    run("ActionAutomate_ClearSq");
    addStep(FromFiles);
    // No file answer is queued, so each dialog counts as cancelled. Both choices end with the same
    // protocol line.
    for (int selection : {0, 1}) {
        a.setControlValue("aorgAut_Datain_FromFiles", std::int32_t(selection));
        a.setControlValue("aebAut_DataIn_FromFiles", std::string());
        prompts->shown.clear();
        run("ActionAutomate_RunSq");
        EXPECT_EQ(protocol().back(), ": \"From Files\" executed, no spectra found. Processing stopped!");
        // The number of messages equals the choice: none for files, where the dialog opens
        // directly, and one for the folder.
        EXPECT_EQ(prompts->shown.size(), std::size_t(selection)) << "folder mode asks for a folder first";
        EXPECT_TRUE(prompts->fileDialogs.back().pickFolders == (selection == 1));
    }
}

// The callback acts while the run command is still on the stack. Two attempts to start another run
// are refused, two closings are answered with no, and the third stops the run but leaves the page.
TEST_F(AutomationView, DuringARunItCannotBeRunAgainNorClosedUnlessStopped)
{
    TFrameAutomation& a = openAutomation();
    addStep(FromFiles);
    addStep(RemoveSpikes);
    folderMode(folderOfFiles(4), true, 2);
    // QPointer turns null when the page is deleted, so the check after the run shows that it
    // outlived the closing attempts.
    QPointer<platform::ViewPage> page = win->CurrentPage.data();
    whenProtocolSays("batch 1 of 2", [this, &a] {
        // One answer for each closing attempt, in order: no, no, yes. The refused starts are plain
        // messages and use none of them.
        prompts->yesNoAnswers = {false, false, true};
        run("ActionAutomate_RunSq"); // refused
        win->WMOpenCommandLine({"-automationtab", "/x/a.tqd", "/x/b.tqps"}); // refused
        EXPECT_FALSE(win->CloseActivePage()); // asked: not stopped
        EXPECT_FALSE(win->FormCloseQuery());  // asked: not stopped
        EXPECT_FALSE(win->CloseActivePage()); // asked: stopped, still not closed
        // The run counts as stopped right after the yes, although the command that started it has
        // not returned yet.
        EXPECT_FALSE(a.Running);
    });
    run("ActionAutomate_RunSq");
    EXPECT_TRUE(page);
    EXPECT_EQ(std::count(prompts->shown.begin(), prompts->shown.end(), std::string(CloseWhileRunningText)), 3);
    // Compared by its beginning only, as the message goes on after the fixed text. The run command
    // and the command line each give one.
    EXPECT_EQ(std::count_if(prompts->shown.begin(), prompts->shown.end(),
                            [](const std::string& s) { return s.starts_with(AlreadyRunningText); }),
              2);
    EXPECT_EQ(endLines().back(), ": Processing finished. Incomplete due to user interruption. Results not shown.");
    EXPECT_TRUE(a.avplAutomationSteps->isEnabled()) << "the list is editable again";
    // With the run over, the page closes at once.
    EXPECT_TRUE(win->CloseActivePage());
}

TEST_F(AutomationView, LiveProcessingRedrawsTheRunViewWhileTheUserLooksElsewhere)
{
    create();
    // Taken before the automation page opens, because view() then returns that page's own view.
    TFrameSpectra& spectraPage = view();
    TFrameAutomation& a = openAutomation();
    addStep(FromFiles);
    addStep(RemoveSpikes);
    folderMode(folderOfFiles(4), true, 2);
    run("ActionAutomate_LiveProcessing");
    EXPECT_TRUE(a.LiveProcessing);
    EXPECT_TRUE(ActionDataModule1()->action("ActionAutomate_LiveProcessing")->isChecked());
    // The user goes to another page between the batches. The run must keep drawing into its own
    // view and not into the one now in front.
    whenProtocolSays("batch 1 of 2", [this] { win->AdvOfficePager1->setActivePage(win->AdvOfficePager1->page(0)); });
    run("ActionAutomate_RunSq");
    // Two batches of two files with one spectrum each: all four are kept, because live processing
    // has drawn them. Undrawn ones would be gone at the end of their batch.
    EXPECT_EQ(a.plotFrame->Spektren.size(), 4u) << "drawn spectra stay from batch to batch";
    EXPECT_EQ(a.plotFrame->SpectraChart->seriesCount(), 4);
    EXPECT_TRUE(spectraPage.Spektren.empty());
    EXPECT_EQ(spectraPage.SpectraChart->seriesCount(), 0);
}

TEST_F(AutomationView, KeysTypedIntoTheParametersRunNoCommand)
{
    // The window has to be shown, since a hidden one does not get the keyboard focus.
    createShown();
    TFrameAutomation& a = openAutomation();
    addStep(RemoveSpikes);
    coreSettings().ShortcutsEnabled = true;
    control<QCheckBox>("aocb_KeepLegend_Spikes")->setFocus();
    // The focus change takes effect through the event loop, so the events are processed before the
    // setting is read.
    QApplication::processEvents();
    EXPECT_FALSE(coreSettings().ShortcutsEnabled);
    a.avplAutomationSteps->setFocus();
    QApplication::processEvents();
    // Leaving the parameters for the step list switches the shortcuts on again, so the state is
    // not lost for good by one visit to a field.
    EXPECT_TRUE(coreSettings().ShortcutsEnabled);
}

TEST_F(AutomationView, TheDarkStylesShowTheProtocolLightOnDark)
{
    TFrameAutomation& a = openAutomation();
    win->ChangeAppStyle(9);
    EXPECT_EQ(a.mRunProtocoll->palette().color(QPalette::Base), QColor(0x36, 0x36, 0x36));
    EXPECT_EQ(a.mRunProtocoll->palette().color(QPalette::Text), QColor(0xC0, 0xC0, 0xC0));
    win->ChangeAppStyle(11);
    // Going back to a light style must undo the dark colours of the memo, not just leave them.
    EXPECT_EQ(a.mRunProtocoll->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(AutomationView, TheCommandLineRunsASequenceOnADataFile)
{
    // A sequence file made by the program itself.
    {
        create();
        openAutomation();
        addStep(UseLoaded);
        addStep(RemoveSpikes);
        automation().SaveSequence(path("cl.tqps"));
        // The first window is gone before the second is created, so the steps found there can only
        // come from the file.
        win.reset();
    }
    const std::string data = writeTqd("data.tqd", 3);
    // The arguments are the switch, the data file and the sequence. The run is over when the
    // window is ready, since the protocol already has its last line.
    create({"-automationtab", QString::fromStdString(data), QString::fromStdString(path("cl.tqps"))});
    ASSERT_EQ(win->CurrentPageType, ViewKind::Automation);
    EXPECT_EQ(captions().size(), 2u);
    EXPECT_EQ(view().Spektren.size(), 3u);
    EXPECT_EQ(protocol().front(), ": Starting processing sequence");
    EXPECT_EQ(protocol().back(), ": Processing finished");

    // Handed over again: the view's spectra and steps are replaced, not added to.
    win->WMOpenCommandLine({"-automationtab", QString::fromStdString(data), QString::fromStdString(path("cl.tqps"))});
    // Still the spectra page and the one automation page: the second call reuses the open page
    // instead of adding a third.
    EXPECT_EQ(win->AdvOfficePager1->pageCount(), 2);
    EXPECT_EQ(captions().size(), 2u);
    EXPECT_EQ(view().Spektren.size(), 3u);
}

class OneClick : public AutomationView {
protected:
    void SetUp() override
    {
        AutomationView::SetUp();
        // The settings are set up again for this edition after the base class has run and before
        // any window exists, because the one-click parts are made along with the window.
        initCoreSettings(edition::Kwp);
    }
    void TearDown() override
    {
        AutomationView::TearDown();
        // Brings the default settings back, so that the edition does not carry over into other
        // tests.
        initCoreSettings();
    }
};

TEST_F(OneClick, TheKwpEditionRunsAnAssignedSequenceOnTheSpectraViewAndUndoesItInOneStep)
{
    create();
    // In this edition the window owns an automation frame that is never shown. The one-click
    // command runs its sequence there, on the spectra of the current view.
    TFrameAutomation* hidden = hiddenAutomationFrame(*win);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_NE(hidden->findChild<TFrameSpectra*>("MakroButtonFrameSequenceSpectra"), nullptr);
    EXPECT_TRUE(ActionDataModule1()->action("ActionSequenceOneClick")->isVisible());

    // A sequence that replaces the view's spectra by the files chosen when it runs.
    {
        TFrameAutomation& a = openAutomation();
        addStep(FromFiles);
        // Choice 0 asks for files when the sequence runs, so the files are not part of the saved
        // sequence and can be queued later.
        a.setControlValue("aorgAut_Datain_FromFiles", std::int32_t(0));
        a.SaveSequence(path("one.tqps"));
        // Closing the page makes the spectra view the current one again, which the fill and the
        // one-click run below work on.
        win->CloseActivePage();
    }

    // Assigned in the dialog: a sequence that does not start with Use Loaded Spectra is
    // assigned all the same, with the warning.
    fill(view(), 3);
    prompts->fileAnswers.push_back({{path("one.tqps")}, 0});
    // Queued before the command, because the command returns only when the dialog is closed. The
    // timer fires in the dialog's own event loop, and the last click there ends the dialog. The
    // ASSERT leaves only the lambda.
    QTimer::singleShot(0, [] {
        auto* dia = qobject_cast<TSeqSettingsDia*>(QApplication::activeModalWidget());
        ASSERT_NE(dia, nullptr);
        EXPECT_EQ(dia->LoadMessage->text(), NoSequenceLoadedLabel);
        dia->LoadButton->click();
        dia->AdvMetroButton2->click();
        EXPECT_TRUE(dia->LoadMessage->text().contains("PROCESSING STEPS:\nData Input:  From Files"));
        dia->AdvMetroButton1->click();
    });
    ASSERT_TRUE(run("ActionSequenceOneClickSettings"));
    EXPECT_EQ(sequenceSettings().sequencefile, path("one.tqps"));
    EXPECT_EQ(prompts->shown.back(), UseLoadedSpectraNeededText);
    // The assignment has also loaded the sequence into the hidden frame, ready for the command.
    EXPECT_EQ(hidden->stepCount(), 1);

    // Run: the view's three spectra give way to the chosen files' ones, which the run removes
    // again at its end, as they were never drawn; one undo brings the three back.
    const std::string a = writeTqd("a.tqd", 1), b = writeTqd("b.tqd", 1);
    prompts->fileAnswers.push_back({{b, a}, 0});
    ASSERT_TRUE(run("ActionSequenceOneClick"));
    EXPECT_TRUE(hidden->mRunProtocoll->toPlainText().contains("resulting in 2 spectra"));
    EXPECT_TRUE(view().Spektren.empty());
    // The removal of the three spectra, the loading and the removal of the two new ones all count
    // as a single step.
    ASSERT_EQ(view().UndoContainer->Steps(), 1);
    EXPECT_EQ(view().UndoContainer->Items().back().name, OneClickUndoName);
    // The present, empty state is handed over before the step back is taken. RetrieveUndoItem then
    // fills the view's own spectra and axes.
    view().UndoContainer->UpdateCurrentState(view().Spektren, view().Achsen);
    ASSERT_TRUE(view().UndoContainer->RetrieveUndoItem(1, view().Spektren, view().Achsen));
    ASSERT_EQ(view().Spektren.size(), 3u);
    // The third spectrum, counted from "s0", so the order has come back as well as the number.
    EXPECT_EQ(view().Spektren[2]->Text1.str(), "s2");

    // On an empty view nothing runs and nothing is pushed.
    view().RemoveAllSpectra();
    // Counted after the removal, so that only a step pushed by the command could change the
    // number.
    const int steps = view().UndoContainer->Steps();
    run("ActionSequenceOneClick");
    EXPECT_EQ(view().UndoContainer->Steps(), steps);
}

// The counterpart to the one-click test: under the default settings the window has no hidden frame
// and both commands stay out of sight.
TEST_F(AutomationView, TheOneClickCommandsAreHiddenInThisEdition)
{
    create();
    EXPECT_EQ(hiddenAutomationFrame(*win), nullptr);
    EXPECT_FALSE(ActionDataModule1()->action("ActionSequenceOneClick")->isVisible());
    EXPECT_FALSE(ActionDataModule1()->action("ActionSequenceOneClickSettings")->isVisible());
}

} // namespace
