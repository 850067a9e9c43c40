// cmdinfo [--summary] [--edition N] [--option NAME]... [--all-options]
// Starts the main window as the program does (on a private settings file and data folder),
// loads two spectra through File Open, and prints one JSON object per catalogue command:
// its id, caption, catalogue key, whether the program offers it (has an action), where a
// user reaches it (ribbon tab/group, backstage page, key, quick-access toolbar, a view's tool
// bar, the peak-label bar, the old style menu, a mouse action) and whether it is enabled now.
// --summary prints "N of 273 commands reachable" instead: reachable is a command with an
// action and at least one way in, enabled or not; then how many the edition hides (an action
// that is not visible) and the ids of visible commands without a way in, which make the exit
// status 1.
// --option NAME sets what the build option of that name sets at start (screening, rkv,
// galvane, modbus, mix, laser); --all-options sets them all.

#include <core/CoreSettings.h>
#include <core/Edition.h>
#include <core/Options.h>
#include <core/Prompts.h>
#include <formats/TqdFile.h>
#include <platform/Application.h>
#include <platform/Platform.h>
#include <platform/SettingsStore.h>
#include <platform/ribbon/AppStyle.h>
#include <platform/ribbon/Ribbon.h>
#include <shell/AppMenu.h>
#include <shell/Commands.h>
#include <shell/FileOpen.h>
#include <shell/MainWin.h>

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QMultiHash>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

// Captions of the backstage's menu items by their page's tag.
QString backstagePageCaption(TTMSFrame& menu, QWidget* page)
{
    for (int tag = 1; tag <= 8; ++tag)
        if (menu.page(tag) && menu.page(tag)->isAncestorOf(page))
            return menu.item(tag)->text();
    return {};
}

// Ways in that are not ribbon, backstage or keys: buttons that name the command they run
// (property "command": a view's tool bar, the peak-label bar) and the old style menu's entries.
QMultiHash<QString, QString> otherWays(TMainWin& win)
{
    QMultiHash<QString, QString> ways;
    for (QToolButton* b : win.findChildren<QToolButton*>()) {
        const QString id = b->property("command").toString();
        if (id.isEmpty() || b->isHidden())
            continue;
        QString where = "button:";
        for (QWidget* w = b->parentWidget(); w; w = w->parentWidget()) {
            if (w->objectName() == "AdvToolBar1") {
                where = "toolbar:";
                break;
            }
            if (w == win.aosbPeakLabels) {
                where = "peaklabels:";
                break;
            }
        }
        const QString way = where + b->text().remove('&');
        if (!ways.contains(id, way))
            ways.insert(id, way);
    }
    // The old style menu: the button that shows it, then its column menus.
    auto* oldMenu = win.findChild<QToolButton*>("AdvGlowButton12");
    if (!oldMenu || oldMenu->isHidden())
        return ways;
    win.AdvGlowButton12Click();
    if (auto* bar = win.findChild<QMenuBar*>("OldStyleMenuBar"))
        for (QAction* column : bar->actions())
            if (column->menu() && column->isVisible())
                for (QAction* a : column->menu()->actions())
                    if (a->isVisible() && !a->objectName().isEmpty())
                        ways.insert(a->objectName(), "menu:" + column->text() + "/" + a->text().remove('&'));
    win.AdvToolBarButton8Click();
    return ways;
}

QJsonArray waysIn(TMainWin& win, QAction* action, const QString& id, const QMultiHash<QString, QString>& other)
{
    QJsonArray ways;
    if (!action)
        return ways;
    for (platform::RibbonPage* page : win.AdvToolBarPager1->pages()) {
        if (!win.AdvToolBarPager1->isPageVisible(page))
            continue;
        for (platform::RibbonGroup* group : page->groups()) {
            const QString where = "ribbon:" + page->caption() + "/" + group->caption();
            for (QToolButton* b : group->findChildren<QToolButton*>()) {
                if (!b->isVisibleTo(page))
                    continue;
                if (b->defaultAction() == action)
                    ways.append(where);
                // A button's drop-down menu (the device kinds, set/view/remove of a spectrum).
                else if (b->menu() && b->menu()->actions().contains(action) && action->isVisible())
                    ways.append(where + "/" + b->text().remove('&') + "/" + action->text());
            }
            // A control's context menu (the measurement modes on their radio items).
            for (QWidget* w : group->findChildren<QWidget*>())
                if (w->contextMenuPolicy() == Qt::ActionsContextMenu && w->actions().contains(action) &&
                    w->isVisibleTo(page))
                    ways.append(where + "/context");
        }
    }
    for (QToolButton* b : win.AdvToolBarPager1->quickAccessToolBar()->buttons())
        if (b->defaultAction() == action && !b->isHidden())
            ways.append("qat:" + action->text());
    TTMSFrame& menu = *win.FileMenuFrame;
    if (auto* item = menu.findChild<QToolButton*>("bs" + id); item && !item->isHidden())
        ways.append("backstage:" + backstagePageCaption(menu, item) + "/" + item->text());
    if (id == "ActionApplicationTerminate")
        ways.append("backstage:" + menu.item(backstage::Exit)->text());
    // A hidden action's shortcut does not fire.
    if (!action->shortcut().isEmpty() && action->isVisible())
        ways.append("key:" + action->shortcut().toString(QKeySequence::PortableText));
    if (const QString mouse = action->property("mouseWay").toString(); !mouse.isEmpty())
        ways.append("mouse:" + mouse);
    QStringList more = other.values(id);
    std::reverse(more.begin(), more.end()); // in the order found
    for (const QString& way : more)
        ways.append(way);
    return ways;
}

} // namespace

int main(int argc, char** argv)
{
    bool summary = false;
    int editionCode = builtEdition();
    std::vector<std::string> options;
    const auto usage = [] {
        std::string names;
        for (const std::string& n : featureOptionNames())
            names += (names.empty() ? "" : "|") + n;
        std::fprintf(stderr, "usage: cmdinfo [--summary] [--edition N] [--option %s]... [--all-options]\n",
                     names.c_str());
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--summary") == 0) {
            summary = true;
        } else if (std::strcmp(argv[i], "--edition") == 0 && i + 1 < argc) {
            editionCode = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--option") == 0 && i + 1 < argc) {
            options.emplace_back(argv[++i]);
            if (std::find(featureOptionNames().begin(), featureOptionNames().end(), options.back()) ==
                featureOptionNames().end())
                return usage();
        } else if (std::strcmp(argv[i], "--all-options") == 0) {
            options.insert(options.end(), featureOptionNames().begin(), featureOptionNames().end());
        } else {
            return usage();
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application app(argc, argv);
    QApplication::setOrganizationName("Quellmark");
    QApplication::setApplicationName("Ardeno");

    // The program's start-up, on a private settings file and data folder; questions take
    // their default answers and messages go to standard error.
    QTemporaryDir home;
    platform::setSettingsRoot(home.path() + "/config");
    initCoreSettings(editionCode);
    for (const std::string& option : options)
        enableFeatureOption(option);
    platform::initNumberSettingsFromLocale();
    platform::initFolders(home.path() + "/Ardeno");
    platform::applyAppLook({});
    initOptions();
    TMainWin window;
    window.show();

    // Two spectra, loaded as the user does.
    QStringList files;
    for (int f = 0; f < 2; ++f) {
        SpekList list;
        SpekPtr s = NewSpek();
        s->Text1 = ("spectrum " + std::to_string(f + 1)).c_str();
        s->StartX = 400;
        s->dX = 1;
        s->OrdinatenWerte = {0.1, 0.5, 0.9, 0.4, 0.2};
        s->AnzahlWerte = 5;
        list.push_back(std::move(s));
        const std::string name = home.path().toStdString() + "/s" + std::to_string(f + 1) + ".tqd";
        SaveTqdListFile(list, name);
        files.append(QString::fromStdString(name));
    }
    window.path = files;
    ActionFileOpenExecute(window);
    window.SetRibbons();

    TActionDataModule1& module = *ActionDataModule1();
    const QMultiHash<QString, QString> other = otherWays(window);
    int reachable = 0, hidden = 0;
    QStringList missing;
    for (const CatalogueLine& line : commandCatalogue()) {
        const QString id = QString::fromUtf8(line.id);
        QAction* action = module.action(id);
        const QJsonArray ways = waysIn(window, action, id, other);
        if (action && !ways.isEmpty())
            ++reachable;
        else if (action && !action->isVisible())
            ++hidden; // the edition or build options leave it out
        else if (action)
            missing.append(id);
        if (summary)
            continue;
        QJsonObject o;
        o["id"] = id;
        o["caption"] = action ? action->text() : QString();
        o["shortcut"] = QString::fromLatin1(line.shortcut);
        o["action"] = action != nullptr;
        o["reached_by"] = ways;
        o["enabled"] = action && action->isEnabled();
        std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    }
    if (summary) {
        std::printf("%d of %d commands reachable\n", reachable, static_cast<int>(commandCatalogue().size()));
        std::printf("%d hidden by the edition and build options\n", hidden);
        std::printf("%d without a way in%s%s\n", static_cast<int>(missing.size()), missing.isEmpty() ? "" : ": ",
                    missing.join(' ').toUtf8().constData());
    }
    window.close();
    return summary && !missing.isEmpty() ? 1 : 0;
}
