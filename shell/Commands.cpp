/*
 * Turns command definitions into actions and runs them. The registrars fill a list of CommandDef;
 * the TActionDataModule1 constructor checks each against the catalogue and gives it an action, a
 * key and a ribbon place. A trigger goes through execute, which counts the choice, tests the guard
 * and calls the handler. An application-wide event filter holds back command keys while a text
 * field has the focus. The functions at the end are shared by handlers: they show dialogs, compute
 * on a view with undo, or poll until the user has dragged a range.
 */
#include "shell/Commands.h"

#include "shell/CommandIcons.h"
#include "shell/MainWin.h"

#include "core/CoreSettings.h"
#include "core/EventPump.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "core/Undo.h"
#include "platform/chart/Chart.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/ribbon/ViewPager.h"
#include "view/SpectraFrame.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

#include <map>
#include <memory>
#include <stdexcept>

namespace ardeno {

namespace {
// Set through setActionDataModule1, not by the constructor, and cleared by the destructor. The
// pointer does not own the module, which is a child of the main window; until it is set,
// commandAction returns null.
TActionDataModule1* g_module = nullptr;
} // namespace

TActionDataModule1* ActionDataModule1() { return g_module; }
void setActionDataModule1(TActionDataModule1* module) { g_module = module; }

QAction* commandAction(const char* id)
{
    return g_module ? g_module->action(QString::fromLatin1(id)) : nullptr;
}

const CatalogueLine* catalogueLine(const QString& id)
{
    static const QHash<QString, const CatalogueLine*> byId = [] {
        QHash<QString, const CatalogueLine*> h;
        for (const CatalogueLine& line : commandCatalogue())
            h.insert(QString::fromUtf8(line.id), &line);
        return h;
    }();
    return byId.value(id, nullptr);
}

QString shortcutOwner(const QString& key)
{
    // Each key with the first command in catalogue order that carries it.
    static const std::map<QKeySequence, QString> owners = [] {
        std::map<QKeySequence, QString> m;
        for (const CatalogueLine& line : commandCatalogue())
            if (*line.shortcut)
                m.emplace(QKeySequence(QString::fromLatin1(line.shortcut)), QString::fromUtf8(line.id));
        return m;
    }();
    // Keys are compared as QKeySequence, so the spelling does not matter: ctrl+s finds the owner
    // of Ctrl+S.
    const QKeySequence wanted(key);
    if (wanted.isEmpty())
        return {};
    const auto it = owners.find(wanted);
    return it == owners.end() ? QString() : it->second;
}

int seriesCount(const TFrameSpectra* view)
{
    return view ? view->SpectraChart->seriesCount() : 0;
}

CommandDef ribbonCommand(const char* id, const char* caption, Guard guard, int minSeries,
                         std::function<void(TMainWin&)> run, const char* page, const char* group, bool checkable,
                         const char* button, bool large)
{
    CommandDef d;
    d.id = id;
    d.caption = caption;
    d.guard = guard;
    d.minSeries = minSeries;
    d.checkable = checkable;
    d.run = std::move(run);
    if (page && group) {
        d.ribbonPage = page;
        d.ribbonGroup = group;
    }
    d.large = large;
    if (button)
        d.buttonName = button;
    return d;
}

// Commands with the same menu name in one group share a menu button. The first one registered
// creates it, so its caption counts and those of later commands have no effect.
CommandDef asMenuItem(CommandDef d, const char* menu, const char* caption)
{
    d.ribbonMenu = menu;
    d.menuCaption = caption;
    d.large = true;
    return d;
}

// Decides whether a command may run now. The type of the frame and the type of the page are
// separate conditions. minSeries is applied for S, P and N; the other guards ignore it.
bool guardPasses(const TMainWin& win, Guard guard, int minSeries)
{
    switch (guard) {
    case Guard::S:
        return win.CurrentFrameType == ViewKind::Spectra && win.CurrentSpectraFrame &&
               seriesCount(win.CurrentSpectraFrame) >= minSeries;
    case Guard::P:
        return (win.CurrentPageType == ViewKind::Spectra || win.CurrentPageType == ViewKind::Automation ||
                win.CurrentPageType == ViewKind::Acquisition) &&
               (minSeries == 0 || seriesCount(win.CurrentSpectraFrame) >= minSeries);
    case Guard::A:
        return win.CurrentPageType == ViewKind::Automation || win.CurrentFrameType == ViewKind::Automation;
    case Guard::Q:
        return (win.CurrentPageType == ViewKind::Acquisition || win.CurrentFrameType == ViewKind::Acquisition) &&
               !win.CurrentAcquisitionFrame.isNull();
    case Guard::N:
        return !win.CurrentSpectraFrame.isNull() && seriesCount(win.CurrentSpectraFrame) >= minSeries;
    case Guard::Free:
        return true;
    case Guard::SE:
        return (win.CurrentFrameType == ViewKind::Spectra && win.CurrentSpectraFrame) ||
               win.CurrentFrameType == ViewKind::EEM;
    }
    return false;
}

// ---- the catalogue ---------------------------------------------------------------------

std::vector<CommandRegistrar> TActionDataModule1::defaultRegistrars()
{
    return {&registerFileCommands,         &registerPlotCommands,    &registerAcquireCommands,
            &registerAcqSettingsCommands,  &registerIdentifyCommands, &registerFluorescenceCommands,
            &registerProcessCommands,      &registerAutomateCommands, &registerAnalyzeCommands,
            &registerRangeToolCommands};
}

TActionDataModule1::TActionDataModule1(TMainWin& win, const std::vector<CommandRegistrar>& registrars)
    : QObject(&win), win_(win)
{
    setObjectName("ActionDataModule1");
    std::vector<CommandDef> defs;
    for (CommandRegistrar r : registrars)
        r(defs);
    QList<QToolButton*> menuButtons;
    for (CommandDef& def : defs) {
        const QString id = QString::fromUtf8(def.id);
        const CatalogueLine* line = catalogueLine(id);
        // This check and the two after it stop the construction with an exception, so a mistake in
        // the command tables shows at once and not when the user picks the command.
        if (!line)
            throw std::logic_error("command not in the catalogue: " + id.toStdString());
        if (entries_.count(id))
            throw std::logic_error("command registered twice: " + id.toStdString());
        if (!def.run)
            throw std::logic_error("command without handler: " + id.toStdString());
        auto* action = new QAction(def.caption, this);
        action->setObjectName(id);
        action->setCheckable(def.checkable);
        action->setEnabled(def.enabled);
        action->setVisible(def.visible);
        if (!def.hint.isEmpty())
            action->setToolTip(def.hint);
        const QString key = QString::fromLatin1(line->shortcut);
        // Qt triggers neither action when two share a key in the same window, so a key listed for
        // several commands goes to the first in the catalogue and the others get none.
        if (!key.isEmpty() && shortcutOwner(key) == id) {
            action->setShortcut(QKeySequence(key));
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // A shortcut works only while its action belongs to a widget; adding it to the window
        // keeps the key alive for commands without a button.
        win.addAction(action);
        // Qt has already flipped a checkable action when triggered arrives, so checked is the new
        // state and its opposite the one to restore. setChecked does not emit triggered, so
        // restoring it does not run the command again.
        connect(action, &QAction::triggered, this, [this, id, action](bool checked) {
            // A refused toggle springs back.
            if (!execute(id) && action->isCheckable())
                action->setChecked(!checked);
        });
        if (!def.ribbonPage.isEmpty()) {
            if (platform::RibbonPage* page = win.ribbonPage(def.ribbonPage)) {
                platform::RibbonGroup* group = page->group(def.ribbonGroup);
                // A new group takes its name without the first three characters as its caption:
                // xyzFile is shown as File.
                if (!group)
                    group = page->addGroup(def.ribbonGroup, def.ribbonGroup.mid(3));
                const QString button = def.buttonName.isEmpty() ? "btn" + id : def.buttonName;
                if (!def.ribbonMenu.isEmpty()) {
                    auto* menuButton = group->findChild<QToolButton*>(def.ribbonMenu);
                    if (!menuButton) {
                        auto* menu = new QMenu(group);
                        menu->setObjectName(def.ribbonMenu + "Menu");
                        menuButton = group->addMenuButton(def.ribbonMenu, def.menuCaption, {}, menu, def.large);
                        menuButtons.append(menuButton);
                    }
                    menuButton->menu()->addAction(action);
                } else if (def.large) {
                    group->addLargeButton(action, button);
                } else {
                    group->addSmallButton(action, button);
                }
            }
        }
        if (!def.mouseWay.isEmpty())
            action->setProperty("mouseWay", def.mouseWay);
        if (def.quickAccess)
            win.AdvToolBarPager1->quickAccessToolBar()->addAction(action);
        order_.append(action);
        // The first key with its modifiers as one number, the form eventFilter compares: Ctrl+S is
        // 0x04000000 + 0x53.
        if (!action->shortcut().isEmpty())
            keys_.push_back(action->shortcut()[0].toCombined());
        // def is emptied by the move, so this has to stay the last use of it.
        entries_[id] = Entry{std::move(def), action};
    }
    applyCommandIcons(*this);
    // A menu button shows the picture of its first item.
    for (QToolButton* b : menuButtons)
        if (b->icon().isNull() && !b->menu()->actions().isEmpty())
            b->setIcon(b->menu()->actions().first()->icon());
    // The key gate and the fields that close it work application-wide.
    qApp->installEventFilter(this);
}

TActionDataModule1::~TActionDataModule1()
{
    if (g_module == this)
        g_module = nullptr;
}

QAction* TActionDataModule1::action(const QString& id) const
{
    const auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.action;
}

QList<QAction*> TActionDataModule1::actions() const { return order_; }

bool TActionDataModule1::execute(const QString& id)
{
    const auto it = entries_.find(id);
    if (it == entries_.end())
        return false;
    // Counted before the guard, so that even a refused choice ends a running waitForMouseRange. A
    // wait started by this command's own handler reads the count afterwards and does not take its
    // own start for a change.
    ++chosen_;
    const CommandDef& def = it->second.def;
    if (!guardPasses(win_, def.guard, def.minSeries))
        return false;
    const auto run = def.run; // the handler may run other commands meanwhile
    run(win_);
    return true;
}

namespace {

// A widget that takes typed input: a text field, a spin field, an editable list.
bool takesTypedInput(QObject* o)
{
    if (qobject_cast<QLineEdit*>(o) || qobject_cast<QAbstractSpinBox*>(o) || qobject_cast<QTextEdit*>(o) ||
        qobject_cast<QPlainTextEdit*>(o))
        return true;
    const auto* box = qobject_cast<QComboBox*>(o);
    return box && box->isEditable();
}

} // namespace

bool TActionDataModule1::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // A closed gate keeps catalogue keys away from the commands: the key goes to the
        // focused widget as an ordinary key instead. Clicks are not affected.
        auto* w = qobject_cast<QWidget*>(watched);
        if (coreSettings().ShortcutsEnabled || !w || w->window() != &win_)
            break;
        const int key = static_cast<QKeyEvent*>(event)->keyCombination().toCombined();
        if (std::find(keys_.begin(), keys_.end(), key) != keys_.end()) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        if (takesTypedInput(watched))
            coreSettings().ShortcutsEnabled = false;
        break;
    case QEvent::FocusOut:
        // When the focus moves from one field to another, Qt sends FocusOut before FocusIn, so the
        // gate opens briefly and ends closed.
        if (takesTypedInput(watched))
            coreSettings().ShortcutsEnabled = true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Shows a state that was changed elsewhere without running the command, as setChecked does not
// emit triggered. An empty buttonName leaves out the ribbon button.
void TActionDataModule1::mirrorToggle(const QString& id, const QString& buttonName, bool state)
{
    if (QAction* a = action(id))
        a->setChecked(state);
    if (!buttonName.isEmpty())
        if (auto* b = win_.findChild<platform::GlowButton*>(buttonName))
            b->setDown(state);
}

// ---- the shared handler patterns -------------------------------------------------------

namespace {

void writeSpectraCount(TMainWin& win)
{
    if (win.AdvOfficeStatusBar1 && win.AdvOfficeStatusBar1->panelCount() > 0)
        win.AdvOfficeStatusBar1->setPanelText(0, " " + QString::number(win.spectraCount()) + " Spectra");
}

} // namespace

// Takes ownership of dialog: it is freed on return even if it has a parent, so the caller must not
// delete or use it afterwards. The result is that of exec.
int runModalDialog(TMainWin& win, QDialog* dialog, int width, int height, bool spectraCountText)
{
    // Declared first, so it runs last: after the dialog is freed, also on an error.
    struct After {
        TMainWin& win;
        bool countText;
        ~After()
        {
            win.SetRibbons();
            if (countText)
                writeSpectraCount(win);
        }
    } after{win, spectraCountText};
    std::unique_ptr<QDialog> owned(dialog);
    owned->resize(width, height);
    return owned->exec();
}

// Returns while the dialog is still open, so SetRibbons and the count run now and not after
// closing. The dialog deletes itself on close; callers must not hold on to the plain pointer.
void showModelessDialog(TMainWin& win, QDialog* dialog, int width, int height)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(width, height);
    dialog->show();
    win.SetRibbons();
    writeSpectraCount(win);
}

// The QPointer in slot turns null once the window is closed and deleted, and the next call makes a
// new one. While it lives, the same window is resized and raised again. Null is returned only if
// make gives none.
QWidget* showToolWindow(QPointer<QWidget>& slot, const std::function<QWidget*()>& make, int width, int height)
{
    if (!slot) {
        slot = make();
        if (!slot)
            return nullptr;
        slot->setAttribute(Qt::WA_DeleteOnClose);
    }
    slot->resize(width, height);
    slot->show();
    slot->raise();
    return slot;
}

QString askSaveFileName(const char* objectName, const char* caption, const std::string& folder, const char* filter,
                        const char* extension)
{
    FileDialogQuery q;
    q.objectName = objectName;
    q.caption = caption;
    q.folder = folder;
    q.filter = filter;
    return QString::fromStdString(askSaveFileName(q, {std::string(".") + extension}));
}

void runInPlace(TMainWin& win, TFrameSpectra* view, const std::string& undoName, const std::function<void()>& compute,
                bool longWork)
{
    QPointer<TFrameSpectra> guarded(view);
    // The undo item is taken before compute runs, while the spectra still have their old values.
    if (view && view->UndoContainer)
        view->UndoContainer->AddUndoItem(view->Spektren, view->Achsen, undoName);
    {
        // Takes back the wait cursor and BeginUpdate on leaving the block, also when compute
        // throws. The view is held by a QPointer because compute may close it.
        struct Restore {
            QPointer<TFrameSpectra>& view;
            bool active;
            ~Restore()
            {
                if (!active)
                    return;
                QGuiApplication::restoreOverrideCursor();
                if (view)
                    view->EndUpdate();
            }
        } restore{guarded, longWork};
        if (longWork) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            if (view)
                view->BeginUpdate();
        }
        compute();
    }
    if (guarded) {
        guarded->ReCalcPlotSpectra();
        guarded->Setachsen();
    }
    win.SetRibbons();
    writeSpectraCount(win);
}

std::string rangePrompt(const char* caption)
{
    std::string name = caption;
    // Strips dots and spaces from the end of a menu caption: "Cut range..." gives "Cut range".
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    return " " + name + ": drag the x range on the chart (Esc cancels)";
}

// Holds the running command until MouseDone is set, while Delay lets events through. Callers may
// go on with the range only on Done; ViewGone also covers a view left with fewer than minSeries
// series.
RangeWait waitForMouseRange(TMainWin& win, TFrameSpectra* view, int minSeries, const std::string& prompt, int pollMs)
{
    QPointer<TFrameSpectra> guarded(view);
    if (!guarded)
        return RangeWait::ViewGone;
    // Cleared first, or a drag made before the command would end the wait at once.
    guarded->MouseDone = false;
    win.EscapeGedrueckt = false; // a key pressed before the command does not call it off
    const QPointer<TFrameSpectra> current = win.CurrentSpectraFrame;
    // A flag is needed because a switch away and back between two polls leaves CurrentSpectraFrame
    // as it was.
    bool pageChanged = false;
    QObject scope; // the page watch ends with the wait
    if (win.AdvOfficePager1)
        QObject::connect(win.AdvOfficePager1, &platform::ViewPager::currentPageChanged, &scope,
                         [&pageChanged] { pageChanged = true; });
    const TActionDataModule1* module = ActionDataModule1();
    const unsigned chosen = module ? module->commandsChosen() : 0;
    platform::chart::Chart* chart = guarded->SpectraChart;
    platform::chart::ZoomSettings& zoom = chart->zoom;
    const platform::chart::ZoomDirection direction = zoom.direction;
    zoom.direction = platform::chart::ZoomDirection::Horizontal;
    // Tells a cursor set on the chart itself from one inherited from its parent. The inherited one
    // is given back with unsetCursor, since setting it would fix it on the chart.
    const bool ownCursor = chart->testAttribute(Qt::WA_SetCursor);
    const QCursor cursor = chart->cursor();
    chart->setCursor(Qt::SizeHorCursor);
    SetStatusPanel(1, prompt);
    RangeWait result = RangeWait::Done;
    // The order of the tests counts: the view comes first because the last test uses it, and the
    // cancel tests come before MouseDone so that a drag made for another command is not taken for
    // this one.
    for (;;) {
        Delay(pollMs);
        // Other commands run inside the wait: the view may be closed, its spectra removed.
        if (!guarded || seriesCount(guarded) < minSeries) {
            result = RangeWait::ViewGone;
            break;
        }
        if (win.EscapeGedrueckt) {
            win.EscapeGedrueckt = false;
            result = RangeWait::Cancelled;
            break;
        }
        // The user went on to something else: the next drag is not this command's.
        if (pageChanged || win.CurrentSpectraFrame != current ||
            (module && (ActionDataModule1() != module || module->commandsChosen() != chosen))) {
            result = RangeWait::Cancelled;
            break;
        }
        if (guarded->MouseDone)
            break;
    }
    // Without the view its chart is not touched, as there is nothing left to restore. The prompt
    // is cleared either way.
    if (guarded) {
        chart->zoom.direction = direction;
        if (ownCursor)
            chart->setCursor(cursor);
        else
            chart->unsetCursor();
    }
    SetStatusPanel(1, "");
    return result;
}

} // namespace ardeno
