#include "shell/Commands.h"

#include "shell/MainWin.h"

#include "core/CoreSettings.h"
#include "core/EventPump.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/StatusBar.h"

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QKeySequence>
#include <QToolButton>

#include <map>
#include <memory>
#include <stdexcept>

namespace ardeno {

namespace {
TActionDataModule1* g_module = nullptr;
} // namespace

TActionDataModule1* ActionDataModule1() { return g_module; }
void setActionDataModule1(TActionDataModule1* module) { g_module = module; }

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
    const QKeySequence wanted(key);
    if (wanted.isEmpty())
        return {};
    const auto it = owners.find(wanted);
    return it == owners.end() ? QString() : it->second;
}

SpectraViewCommandHooks& spectraViewCommandHooks()
{
    static SpectraViewCommandHooks hooks;
    return hooks;
}

int seriesCount(const TMainWin& win, QWidget* view)
{
    if (!view)
        return 0;
    const SpectraViewCommandHooks& h = spectraViewCommandHooks();
    return h.seriesCount ? h.seriesCount(view) : win.spectraCount(view);
}

bool guardPasses(const TMainWin& win, Guard guard, int minSeries)
{
    switch (guard) {
    case Guard::S:
        return win.CurrentFrameType == ViewKind::Spectra && win.CurrentSpectraFrame &&
               seriesCount(win, win.CurrentSpectraFrame) >= minSeries;
    case Guard::P:
        return win.CurrentPageType == ViewKind::Spectra || win.CurrentPageType == ViewKind::Automation ||
               win.CurrentPageType == ViewKind::Acquisition;
    case Guard::A:
        return win.CurrentPageType == ViewKind::Automation || win.CurrentFrameType == ViewKind::Automation;
    case Guard::N:
        return !win.CurrentSpectraFrame.isNull();
    case Guard::Free:
        return true;
    }
    return false;
}

// ---- the catalogue ---------------------------------------------------------------------

std::vector<CommandRegistrar> TActionDataModule1::defaultRegistrars() { return {&registerFileCommands, &registerPlotCommands}; }

TActionDataModule1::TActionDataModule1(TMainWin& win, const std::vector<CommandRegistrar>& registrars)
    : QObject(&win), win_(win)
{
    setObjectName("ActionDataModule1");
    std::vector<CommandDef> defs;
    for (CommandRegistrar r : registrars)
        r(defs);
    for (CommandDef& def : defs) {
        const QString id = QString::fromUtf8(def.id);
        const CatalogueLine* line = catalogueLine(id);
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
        const QString key = QString::fromLatin1(line->shortcut);
        if (!key.isEmpty() && shortcutOwner(key) == id) {
            action->setShortcut(QKeySequence(key));
            action->setShortcutContext(Qt::WindowShortcut);
        }
        action->installEventFilter(this);
        win.addAction(action);
        connect(action, &QAction::triggered, this, [this, id] { execute(id); });
        if (!def.ribbonPage.isEmpty()) {
            if (platform::RibbonPage* page = win.ribbonPage(def.ribbonPage)) {
                platform::RibbonGroup* group = page->group(def.ribbonGroup);
                if (!group)
                    group = page->addGroup(def.ribbonGroup, def.ribbonGroup.mid(3));
                if (def.large)
                    group->addLargeButton(action, "btn" + id);
                else
                    group->addSmallButton(action, "btn" + id);
            }
        }
        order_.append(action);
        entries_[id] = Entry{std::move(def), action};
    }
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
    const CommandDef& def = it->second.def;
    if (!guardPasses(win_, def.guard, def.minSeries))
        return false;
    const auto run = def.run; // the handler may run other commands meanwhile
    run(win_);
    return true;
}

bool TActionDataModule1::eventFilter(QObject* watched, QEvent* event)
{
    // Keys reach the catalogue only while the gate is open; clicks are not affected.
    if (event->type() == QEvent::Shortcut && !coreSettings().ShortcutsEnabled && qobject_cast<QAction*>(watched))
        return true;
    return QObject::eventFilter(watched, event);
}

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
        win.AdvOfficeStatusBar1->setPanelText(
            0, " " + QString::number(win.spectraCount(win.CurrentSpectraFrame)) + " Spectra");
}

} // namespace

void runModalDialog(TMainWin& win, QDialog* dialog, int width, int height)
{
    // Declared first, so it runs last: after the dialog is freed, also on an error.
    struct After {
        TMainWin& win;
        ~After()
        {
            writeSpectraCount(win);
            win.SetRibbons();
        }
    } after{win};
    std::unique_ptr<QDialog> owned(dialog);
    owned->resize(width, height);
    owned->exec();
}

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

void runInPlace(TMainWin& win, QWidget* view, const std::string& undoName, const std::function<void()>& compute,
                bool longWork)
{
    const SpectraViewCommandHooks& h = spectraViewCommandHooks();
    QPointer<QWidget> guarded(view);
    if (h.addUndoItem)
        h.addUndoItem(view, undoName);
    {
        struct Restore {
            QPointer<QWidget>& view;
            bool active;
            ~Restore()
            {
                if (!active)
                    return;
                QGuiApplication::restoreOverrideCursor();
                if (view && spectraViewCommandHooks().endUpdate)
                    spectraViewCommandHooks().endUpdate(view);
            }
        } restore{guarded, longWork};
        if (longWork) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            if (h.beginUpdate)
                h.beginUpdate(view);
        }
        compute();
    }
    if (guarded && h.redraw)
        h.redraw(guarded);
    writeSpectraCount(win);
    win.SetRibbons();
}

RangeWait waitForMouseRange(TMainWin& win, QWidget* view, int minSeries, int pollMs)
{
    const SpectraViewCommandHooks& h = spectraViewCommandHooks();
    QPointer<QWidget> guarded(view);
    if (!guarded)
        return RangeWait::ViewGone;
    if (h.clearMouseDone)
        h.clearMouseDone(guarded);
    if (h.setHorizontalZoomOnly)
        h.setHorizontalZoomOnly(guarded, true);
    RangeWait result = RangeWait::Done;
    for (;;) {
        Delay(pollMs);
        // Other commands run inside the wait: the view may be closed, its spectra removed.
        if (!guarded || seriesCount(win, guarded) < minSeries) {
            result = RangeWait::ViewGone;
            break;
        }
        if (win.EscapeGedrueckt) {
            win.EscapeGedrueckt = false;
            result = RangeWait::Escaped;
            break;
        }
        if (h.mouseDone && h.mouseDone(guarded))
            break;
    }
    if (guarded && h.setHorizontalZoomOnly)
        h.setHorizontalZoomOnly(guarded, false);
    return result;
}

} // namespace ardeno
