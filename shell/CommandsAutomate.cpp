// Commands of the Automate ribbon page, and the one-click processing sequence.

#include "shell/CommandsAutomate.h"

#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "automation/AutomationFrame.h"
#include "automation/SeqSettingsDia.h"
#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "core/Undo.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/ViewPager.h"
#include "view/SpectraFrame.h"

#include <QAction>
#include <QFileInfo>
#include <QToolButton>

namespace ardeno {

namespace {

// The last sequence file loaded or saved: the next dialog proposes its name.
QString& lastSequenceFile()
{
    // The static is created empty on the first call and lives until the program ends. Callers get
    // a reference, so they read and assign the same string.
    static QString name;
    return name;
}

bool tamsorin()
{
    return coreSettings().EditionVariant == edition::Tamsorin;
}

std::string productFilter()
{
    return editionConstants().ProductName + " processing sequence (*.tqps *.TQPS)";
}

// The current automation view that lies on a page (not the hidden one), or null.
TFrameAutomation* pageAutomationFrame(const TMainWin& win)
{
    TFrameAutomation* f = win.CurrentAutomationFrame;
    // The name has to be tested because the one-click commands make the hidden view the current
    // one and leave it so. Without the test, Load Sequence would fill the hidden view.
    return f && f->objectName() != HiddenAutomationName ? f : nullptr;
}

platform::ViewPage* pageOf(QWidget* w)
{
    // The walk starts at the widget itself and climbs its parents, so a view nested at any depth
    // finds its page. The result is null when no ancestor is a page, and callers then skip the
    // page work.
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* page = qobject_cast<platform::ViewPage*>(p))
            return page;
    return nullptr;
}

// The page of an automation view takes the sequence file's name (".tqps" removed).
void captionPage(TMainWin& win, TFrameAutomation& frame, const QString& file)
{
    // "/data/run.tqps" gives the caption "run", while "/data/run.qelp" gives "run.qelp", since
    // ".tqps" is the text taken out.
    if (platform::ViewPage* page = pageOf(&frame))
        win.AdvOfficePager1->setCaption(page, QFileInfo(file).fileName().remove(".tqps"));
}

void rememberFolder(const QString& file)
{
    // absolutePath() ends without a slash, so one is added: "/data/seq/run.tqps" stores
    // "/data/seq/" as the folder, and the full path is kept as the last file.
    coreSettings().SettingsFolder = QFileInfo(file).absolutePath().toStdString() + "/";
    lastSequenceFile() = file;
}

std::string previousName()
{
    // Just the last extension is dropped, so "run.v2.tqps" proposes "run.v2". With no earlier file
    // the dialog gets an empty name.
    return lastSequenceFile().isEmpty() ? std::string() : QFileInfo(lastSequenceFile()).completeBaseName().toStdString();
}

// A forwarder to the current automation view under guard A.
CommandDef forward(const char* id, const char* caption, const char* hint, const char* group,
                   void (TFrameAutomation::*operation)())
{
    CommandDef d;
    d.id = id;
    d.caption = caption;
    d.hint = hint;
    d.guard = Guard::A;
    // The method pointer is captured by value, but the view is looked up at each run, so the
    // command acts on whichever view is current then. With no view the operation is skipped and
    // the ribbon is still refreshed.
    d.run = [operation](TMainWin& win) {
        if (TFrameAutomation* f = win.CurrentAutomationFrame)
            (f->*operation)();
        win.SetRibbons();
    };
    d.ribbonPage = "atpAutomate";
    d.ribbonGroup = group;
    return d;
}

} // namespace

TFrameAutomation* hiddenAutomationFrame(const TMainWin& win)
{
    // The search stops at direct children of the main window, so a view of this name placed
    // deeper, on a page, is not found.
    return win.findChild<TFrameAutomation*>(HiddenAutomationName, Qt::FindDirectChildrenOnly);
}

void bindAutomationToolbar(TFrameAutomation& frame)
{
    TActionDataModule1* module = ActionDataModule1();
    if (!module)
        return;
    const std::pair<QToolButton*, const char*> buttons[] = {{frame.AdvGlowButton6, "ActionAutomate_MethodAdd"},
                                                             {frame.AdvGlowButton1, "ActionAutomate_MethodRemove"},
                                                             {frame.AdvGlowButton3, "ActionAutomate_MethodDown"},
                                                             {frame.AdvGlowButton2, "ActionAutomate_MethodUp"}};
    // A default action gives the button its text, icon and enabled state and is triggered by a
    // click. Disabling the action therefore disables the button in the view as well. An id the
    // module does not know leaves its button as it was.
    for (const auto& [button, id] : buttons)
        if (QAction* a = module->action(id))
            button->setDefaultAction(a);
}

std::vector<ItemState> automationItemStates(const TMainWin& win)
{
    const TFrameAutomation* f = win.CurrentAutomationFrame;
    const bool automationCurrent = win.CurrentPageType == ViewKind::Automation || win.CurrentFrameType == ViewKind::Automation;
    // With no view this is false, so the commands listed below are reported as enabled. Their
    // guards and their own null tests decide what happens then.
    const bool running = f && f->Running;
    // One flag is reported under two ids, as the check of the action and as the pressed state of
    // its button. Both entries must use the same condition, or the two would disagree on screen.
    std::vector<ItemState> s = {
        {"ActionAutomate_LiveProcessing", ItemState::Checked, automationCurrent && f && f->LiveProcessing},
        {"agbAutomation_LiveProc", ItemState::Down, automationCurrent && f && f->LiveProcessing},
    };
    // These commands replace, edit, save or start the steps. A new command that changes the
    // sequence belongs in this list too, or it stays enabled during a run.
    for (const char* id : {"ActionAutomate_LoadSq", "ActionAutomate_SaveSq", "ActionAutomate_ClearSq",
                           "ActionAutomate_RunSq", "ActionAutomate_MethodAdd", "ActionAutomate_MethodRemove",
                           "ActionAutomate_MethodUp", "ActionAutomate_MethodDown"})
        s.push_back({id, ItemState::Enabled, !running});
    return s;
}

void ActionAutomate_LoadSqExecute(TMainWin& win)
{
    win.DetectCurrentview();
    // A page index of -1 means there is no page to use, whatever the current view pointer holds. A
    // null result here leads to a new view below.
    TFrameAutomation* frame = win.CurrentPageindex == -1 ? nullptr : pageAutomationFrame(win);
    if (!frame) {
        win.CreateViewPage(ViewKind::Automation);
        frame = pageAutomationFrame(win);
        if (!frame)
            return;
    }
    // The view found may lie on a page behind another one. Its page is brought to the front and
    // the current view detected again, so the load happens where the user sees it.
    if (platform::ViewPage* page = pageOf(frame))
        win.AdvOfficePager1->setActivePage(page);
    win.DetectCurrentview();
    // Clearing or loading would change the steps under a sequence that is still working through
    // them. The test comes before the dialog, so the user does not choose a file in vain.
    if (frame->Running) {
        ShowMessage(AlreadyRunningText);
        return;
    }
    FileDialogQuery q;
    q.objectName = "OpenSpek";
    q.caption = "Load Sequence";
    q.folder = coreSettings().SettingsFolder;
    q.fileName = previousName();
    // Two semicolons separate the filter entries. The first entry accepts both extensions, so this
    // edition opens .tqps as well as .qelp files, while Save Sequence offers .qelp.
    q.filter = tamsorin() ? "all processing sequence file types (*.tqps *.TQPS *.qelp *.QELP);;"
                            "Tamsorin processing sequence (*.qelp *.QELP)"
                          : productFilter();
    const FileDialogAnswer answer = prompts().askOpenFileNames(q);
    // An empty list means nothing was chosen. If several names come back, the first is used.
    if (answer.fileNames.empty())
        return;
    const QString file = QString::fromStdString(answer.fileNames.front());
    // A file of another kind leaves the sequence as it is: the test comes before clearing.
    std::vector<std::uint8_t> bytes;
    try {
        bytes = readWholeFile(file.toStdString());
    } catch (const Error& e) {
        prompts().showError(e.what());
        return;
    }
    // The content decides, not the extension: a foreign file renamed to .tqps is refused here,
    // with the old steps, folder and caption unchanged.
    if (!hasSequenceMagic(bytes)) {
        ShowMessage("the file: " + QFileInfo(file).fileName().toStdString() + "\nis not a " +
                    editionConstants().ProductName + " processing sequence");
        return;
    }
    if (frame->stepCount() > 0)
        frame->ClearSequence();
    rememberFolder(file);
    {
        // The inner block ends the busy cursor as soon as loading is over, before the caption and
        // ribbon are updated.
        BusyCursor busy;
        frame->LoadSequence(file.toStdString());
    }
    captionPage(win, *frame, file);
    win.SetRibbons();
}

void ActionAutomate_SaveSqExecute(TMainWin& win)
{
    TFrameAutomation* frame = win.CurrentAutomationFrame;
    if (!frame)
        return;
    // An empty sequence is refused before the dialog opens, so it cannot replace an existing file.
    if (frame->stepCount() == 0) {
        ShowMessage(NothingToSaveText);
        return;
    }
    FileDialogQuery q;
    q.objectName = "SaveSpec";
    q.caption = "Save Sequence";
    q.folder = coreSettings().SettingsFolder;
    q.fileName = previousName();
    q.filter = tamsorin() ? "Tamsorin processing sequence (*.qelp *.QELP)" : productFilter();
    // The extension is forced; a name it changes is asked about before a file is replaced.
    const QString file =
        QString::fromStdString(askSaveFileName(q, {tamsorin() ? std::string(".qelp") : std::string(".tqps")}));
    if (file.isEmpty())
        return;
    // The folder and name are stored before writing, so the next dialog proposes them even when
    // this save fails.
    rememberFolder(file);
    try {
        // The cursor object lives inside the try block. If saving throws, it is destroyed before
        // the handler runs, so the error message appears with the normal cursor.
        BusyCursor busy;
        frame->SaveSequence(file.toStdString());
    } catch (const Error& e) {
        prompts().showError(e.what());
        return;
    }
    lastSequenceFile() = file;
    // Reached after a successful save, so a failed one leaves the page with its old caption.
    captionPage(win, *frame, file);
    win.SetRibbons();
}

void ActionSequenceOneClickExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    TFrameAutomation* hidden = hiddenAutomationFrame(win);
    if (!view || seriesCount(view) < 1 || !hidden)
        return;
    // The test stands before the undo item is added, so a refused click leaves no extra undo step.
    if (hidden->Running) {
        ShowMessage(AlreadyRunningText);
        return;
    }
    // Spectra and axes are recorded once, before the first step of the sequence changes them. That
    // is what lets a single undo take back the whole run.
    if (view->UndoContainer)
        view->UndoContainer->AddUndoItem(view->Spektren, view->Achsen, OneClickUndoName);
    // The view could be destroyed while the sequence runs. The QPointer then turns null and the
    // redraw below is skipped, where a plain pointer would dangle.
    QPointer<TFrameSpectra> guarded(view);
    {
        BusyCursor busy;
        // The hidden view stays current after the run, which is why code that needs a view on a
        // page goes through pageAutomationFrame.
        win.CurrentAutomationFrame = hidden;
        hidden->LiveProcessing = false;
        hidden->RunSequence();
    }
    if (guarded) {
        // The plot is recalculated from the processed spectra first, and the axes are set
        // afterwards on the new curves.
        guarded->ReCalcPlotSpectra();
        guarded->Setachsen();
    }
    win.SetRibbons();
}

void registerAutomateCommands(std::vector<CommandDef>& c)
{
    CommandDef load;
    load.id = "ActionAutomate_LoadSq";
    load.caption = "Load Sequence";
    load.hint = "load processing sequence";
    load.guard = Guard::Free; // creates an automation view when there is none
    load.run = [](TMainWin& win) { ActionAutomate_LoadSqExecute(win); };
    load.ribbonPage = "atpAutomate";
    load.ribbonGroup = "atbSequence";
    load.large = true;
    c.push_back(std::move(load));

    CommandDef save;
    save.id = "ActionAutomate_SaveSq";
    save.caption = "Save Sequence";
    save.hint = "save processing sequence";
    save.guard = Guard::A;
    save.run = [](TMainWin& win) { ActionAutomate_SaveSqExecute(win); };
    save.ribbonPage = "atpAutomate";
    save.ribbonGroup = "atbSequence";
    save.large = true;
    c.push_back(std::move(save));

    c.push_back(forward("ActionAutomate_ClearSq", "Clear Sequence", "clear processing sequence", "atbSequence",
                        &TFrameAutomation::ClearSequence));

    CommandDef run;
    run.id = "ActionAutomate_RunSq";
    run.caption = "Run Sequence";
    run.hint = "run processing sequence";
    run.guard = Guard::Free; // says so outside an automation view
    // With a free guard the command can start anywhere, so the test for an automation view is made
    // here and answered with a message.
    run.run = [](TMainWin& win) {
        TFrameAutomation* f = win.CurrentAutomationFrame;
        if (!guardPasses(win, Guard::A) || !f) {
            ShowMessage(SwitchToAutomationText);
            return;
        }
        f->RunSequence();
    };
    run.ribbonPage = "atpAutomate";
    run.ribbonGroup = "atbRun";
    run.large = true;
    c.push_back(std::move(run));

    CommandDef stop = forward("ActionAutomate_StopSq", "Stop Sequence", "stop current processing sequence", "atbRun",
                              &TFrameAutomation::StopSequence);
    stop.large = true;
    c.push_back(std::move(stop));

    CommandDef live;
    live.id = "ActionAutomate_LiveProcessing";
    live.caption = "Live Processing";
    live.hint = "watch live processing";
    live.guard = Guard::A;
    live.checkable = true;
    live.run = [](TMainWin& win) {
        TFrameAutomation* f = win.CurrentAutomationFrame;
        if (!f)
            return;
        // The view holds the state. The action and the button are set from the new flag, so they
        // show the current view's setting.
        f->LiveProcessing = !f->LiveProcessing;
        if (TActionDataModule1* m = ActionDataModule1())
            m->mirrorToggle("ActionAutomate_LiveProcessing", "agbAutomation_LiveProc", f->LiveProcessing);
    };
    live.ribbonPage = "atpAutomate";
    live.ribbonGroup = "atbRun";
    live.large = true;
    live.buttonName = "agbAutomation_LiveProc";
    c.push_back(std::move(live));

    c.push_back(forward("ActionAutomate_ShowProt", "Show Protocol", "show processing protocol", "atbRun",
                        &TFrameAutomation::ShowProtocoll));
    // bindAutomationToolbar and automationItemStates look up these four method commands by id, so
    // an id changed here must be changed there too.
    c.push_back(forward("ActionAutomate_MethodAdd", "Add Method ", "add method", "atbMethods",
                        &TFrameAutomation::AddAutomationStep));
    c.push_back(forward("ActionAutomate_MethodRemove", "Remove Method", "remove method", "atbMethods",
                        &TFrameAutomation::RemoveAutomationStep));
    c.push_back(forward("ActionAutomate_MethodUp", "Method Up", "shift method up", "atbMethods",
                        &TFrameAutomation::MoveUpAutomationStep));
    c.push_back(forward("ActionAutomate_MethodDown", "Method Down", "shift method down", "atbMethods",
                        &TFrameAutomation::MoveDownAutomationStep));

    // The one-click sequence: shown in the edition that has its hidden view.
    const bool oneClick = coreSettings().EditionVariant == edition::Kwp;
    CommandDef once;
    once.id = "ActionSequenceOneClick";
    once.caption = "Execute processing sequence";
    once.guard = Guard::N;
    // The command is registered in each edition and merely invisible in the others. Run there
    // without a hidden view, it returns at once.
    once.visible = oneClick;
    once.run = [](TMainWin& win) { ActionSequenceOneClickExecute(win); };
    once.ribbonPage = "atpProcess";
    once.ribbonGroup = "atbMultiProcess";
    once.large = true;
    once.buttonName = "agbOneClickSequence";
    c.push_back(std::move(once));

    CommandDef assign;
    assign.id = "ActionSequenceOneClickSettings";
    assign.caption = "Assign sequence";
    assign.guard = Guard::S;
    assign.visible = oneClick;
    assign.run = [](TMainWin& win) {
        TFrameAutomation* hidden = hiddenAutomationFrame(win);
        if (!hidden)
            return;
        // Commands built by forward() act on CurrentAutomationFrame, so it must point to the
        // hidden view before the dialog that edits this view opens.
        win.CurrentAutomationFrame = hidden;
        runModalDialog(win, new TSeqSettingsDia(hidden, &win), 400, 350);
    };
    assign.ribbonPage = "atpProcess";
    assign.ribbonGroup = "atbMultiProcess";
    c.push_back(std::move(assign));
}

} // namespace ardeno
