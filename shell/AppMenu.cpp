/*
 * Builds the backstage pages once, in the constructor, and brings their changing parts up to date
 * when a page is shown. A command button carries the id of a catalogue action, which decides both
 * whether it is enabled and what a click executes. Recent entries come from the main window's
 * MRUList, and a click sets the chosen file or folder before running the open action. The preview,
 * the settings dialog and the print button share one QPrinter, with queue_ telling a printer queue
 * from a PDF file. Labels gathered in captions_ during building are recoloured by AdaptStyle.
 */
#include "shell/AppMenu.h"

#include "shell/CommandIcons.h"
#include "shell/Commands.h"
#include "shell/FileOpen.h"
#include "shell/MainWin.h"

#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Errors.h"
#include "core/EventPump.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "platform/Colors.h"
#include "platform/OptionsStore.h"
#include "platform/PrintJobs.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartExport.h"
#include "processing/FrameEEM.h"
#include "view/SpectraFrame.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <functional>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ardeno {

namespace {

constexpr int LeftPanelWidth = 360;
const QString RecentFilePinHint = QStringLiteral("Pin this document to the Recent Documents list");
const QString RecentFolderPinHint = QStringLiteral("Pin this folder to the Recent Folders list");

QLabel* header(const QString& text, QWidget* parent, const QString& name)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    // Scales the font the label starts with, so headers follow the application's font: 10 points
    // become 16.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    l->setFont(f);
    return l;
}

QVBoxLayout* pageLayout(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(24, 16, 24, 16);
    v->setSpacing(6);
    return v;
}

// The last folder name of a path with its trailing delimiter.
QString lastFolderName(QString folder)
{
    // Trailing slashes go first, or nothing would be left after the last one. "/data/run1/" is cut
    // to "/data/run1" and gives "run1". A lone "/" stops the loop at one character and comes back
    // as it is, and so does a name without a slash.
    while (folder.endsWith('/') && folder.size() > 1)
        folder.chop(1);
    const int slash = int(folder.lastIndexOf('/'));
    return slash >= 0 && slash + 1 < folder.size() ? folder.mid(slash + 1) : folder;
}

} // namespace

// Reads the look the view has at this moment, partly from its chart and partly from its own
// fields, and leaves the view unchanged. Members not set here keep what a fresh ViewLayoutValues
// holds.
platform::ViewLayoutValues viewLayoutValues(const TFrameSpectra& view)
{
    platform::ViewLayoutValues v;
    TPlotLayout& p = v.layout;
    const platform::chart::Chart& chart = *view.SpectraChart;
    p.LegendShow = chart.legend().visible;
    p.LegendFloat = chart.legend().floating;
    p.LegendTransparent = chart.legend().transparent;
    p.ShowXTitle = view.Achsen.XBeschriftungAn;
    p.ShowYtitle = view.Achsen.YBeschriftungAn;
    // The left axis stands for the whole grid; in the same way the bottom axis's title font below
    // stands for both axes.
    p.ShowGrid = chart.leftAxis().grid.visible;
    p.ChartColor = static_cast<int>(platform::fromQColor(chart.backgroundColor));
    p.AxesFontName = chart.bottomAxis().titleFont.family().toStdString();
    p.AxesFontSize = chart.bottomAxis().titleFont.pointSize();
    p.LegendeFontName = chart.legend().font.family().toStdString();
    p.LegendeFontSize = chart.legend().font.pointSize();
    p.DefaultLineWidth = view.GlobalLineWidth;
    // One flag covers both axes: a custom title on either sets it, and both texts are copied
    // regardless.
    p.CustomAxesTitles = view.Achsen.XandereBeschriftung || view.Achsen.YandereBeschriftung;
    p.CustomXAxisText = view.Achsen.XString;
    p.CustomYAxisText = view.Achsen.YString;
    v.DefaultPalette = view.DefaultPalette;
    return v;
}

// The order matters. The printer must exist before printPage, which hands its pointer to the
// preview. The first showPage comes last, when the pages, the lists and the signal handlers that
// refresh them are all in place.
TTMSFrame::TTMSFrame(TMainWin& win) : platform::Backstage("FileMenuFrame", &win), win_(win)
{
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setPageOrientation(QPageLayout::Landscape);

    addItem(backstage::OpenPage, "Open/ Import Data",
            commandPage(backstage::OpenPage, "Get your spectral data into the software",
                        {{"Open...", "ActionFileOpen"},
                         {"Open unknown binary...", "ActionOpenUnknownBinary"},
                         {"Paste Data from Clipboard", "ActionPasteData"}}));
    addItem(backstage::SaveDataPage, "Save/ Export Data",
            commandPage(backstage::SaveDataPage, "Get your spectral data out of the software",
                        {{"Save Data", "ActionSaveData"},
                         {"Save Data as...", "ActionSaveDataAs"},
                         {"Save Data as RRUFF...", "ActionSaveRRUFF"},
                         {"Batch Export Data...", "ActionBatchExport"},
                         {"Copy Data to Clipboard", "ActionCopyDataClipboard"}}));
    addItem(backstage::SavePlotPage, "Save/ Export Plot",
            commandPage(backstage::SavePlotPage, "Get your spectrum plot out of the software",
                        {{"Save Plot as...", "ActionSavePlot"}, {"Copy Plot to Clipboard", "ActionCopyPlotToClipboard"}}));
    addItem(backstage::RecentPage, "Recent Files", recentPage());
    addItem(backstage::NewViewPage, "New View",
            commandPage(backstage::NewViewPage, "Create a new View",
                        {{"new Spectra view", "ActionCreateSpectraPage"},
                         {"new Automation View", "ActionCreateAutomationPage"},
                         {"new Identification view", "ActionCreateIdentityPage"},
                         {"new Acquisition view", "ActionCreateAcquisitionPage"},
                         {"new EEM view", "ActionCreateEEMPage"},
                         {"new Data view", "ActionCreateDataPage"},
                         {"new Time series view", "ActionCreateTimeseriesPage"}},
                        false));
    addItem(backstage::PrintPage, "Print", printPage());
    addItem(backstage::OptionsPage, "Options", optionsPage());
    addItem(backstage::AboutPage, "About", aboutPage());
    // Exit has no page of its own; choosing it is handled by the itemTriggered connection below.
    addItem(backstage::Exit, "Exit");
    // "new EEM view", "new Data view" exist but are hidden; this program makes no time-series
    // views, so that item is hidden too.
    for (const auto& [button, id] : commandItems_)
        if (id == "ActionCreateEEMPage" || id == "ActionCreateDataPage" || id == "ActionCreateTimeseriesPage")
            button->setVisible(false);

    // Command buttons are refreshed for every page, because the state of their actions can change
    // between openings. The printer list, option controls and recent lists are refreshed only when
    // their own page appears.
    connect(this, &Backstage::pageShown, this, [this](int tag) {
        PageID = tag;
        refreshCommandItems();
        if (tag == backstage::PrintPage)
            refreshPrintPage();
        if (tag == backstage::OptionsPage)
            OptionsToControls();
        if (tag == backstage::RecentPage) {
            UpdateMRUPolyList();
            UpdateMRUFolderPolyList();
        }
    });
    connect(this, &Backstage::itemTriggered, this, [this](int tag) {
        if (tag != backstage::Exit)
            return;
        // Here the backstage closes before the command runs, the reverse of runCommand.
        closeBackstage();
        if (ActionDataModule1())
            ActionDataModule1()->execute("ActionApplicationTerminate");
    });
    showPage(backstage::OpenPage);
}

// Defined here, where QPrinter is a complete type: the header only declares it, and the unique_ptr
// needs the full type to delete it.
TTMSFrame::~TTMSFrame() = default;

// Makes one button for each pair of caption and command id and enters it in commandItems_, which
// refreshCommandItems walks later. The object name is "bs" plus the id, such as bsActionFileOpen.
// With headerVisible false the header is still created and recoloured, but hidden.
QWidget* TTMSFrame::commandPage(int tag, const QString& text,
                                const std::vector<std::pair<const char*, const char*>>& items, bool headerVisible)
{
    auto* page = new QWidget;
    page->setObjectName("FileMenuPage" + QString::number(tag));
    QVBoxLayout* v = pageLayout(page);
    QLabel* h = header(text, page, "FileMenuHeader" + QString::number(tag));
    h->setVisible(headerVisible);
    v->addWidget(h);
    captions_.append(h);
    for (const auto& [caption, id] : items) {
        auto* b = new QToolButton(page);
        const QString commandId = QString::fromLatin1(id);
        b->setObjectName("bs" + commandId);
        b->setText(QString::fromUtf8(caption));
        b->setIcon(commandIcon(commandId));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        QFont f = b->font();
        f.setPointSizeF(f.pointSizeF() * 1.25);
        b->setFont(f);
        // 360 - 48 = 312: the panel width less the left and right margins of 24 that pageLayout
        // sets.
        b->setMinimumWidth(LeftPanelWidth - 48);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The id is captured by value, since commandId ends with this pass of the loop while the
        // click comes much later.
        connect(b, &QToolButton::clicked, this, [this, commandId] { runCommand(commandId); });
        v->addWidget(b);
        commandItems_.emplace_back(b, commandId);
    }
    v->addStretch(1);
    return page;
}

void TTMSFrame::refreshCommandItems()
{
    // An item whose command the program does not offer (or offers disabled) cannot be chosen.
    TActionDataModule1* module = ActionDataModule1();
    for (const auto& [button, id] : commandItems_) {
        QAction* a = module ? module->action(id) : nullptr;
        button->setEnabled(a && a->isEnabled());
        // A button without an action keeps the tooltip it had.
        if (a)
            button->setToolTip(a->toolTip());
    }
}

void TTMSFrame::runCommand(const QString& id)
{
    // The command runs first, then the backstage closes.
    TActionDataModule1* module = ActionDataModule1();
    QAction* a = module ? module->action(id) : nullptr;
    // Checked again at the click, because the button's state dates from the last refresh and the
    // action may have been disabled since. The backstage closes whether or not the command ran.
    if (a && a->isEnabled())
        module->execute(id);
    closeBackstage();
}

void TTMSFrame::ChangePage()
{
    // PageID is the tag the pageShown handler stored last, or one set from outside. That handler
    // also does the refreshing, so nothing is filled here.
    showPage(PageID);
}

// ---- recent files and folders ------------------------------------------------------------

QWidget* TTMSFrame::recentPage()
{
    auto* page = new QWidget;
    page->setObjectName("FileMenuPage4");
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(24, 16, 24, 16);
    const auto list = [&](const QString& name) {
        auto* l = new QListWidget(page);
        l->setObjectName(name);
        // Long paths are cut with an ellipsis at the right instead of wrapping, which keeps the
        // rows equally high; the tooltip holds the full text.
        l->setWordWrap(false);
        l->setTextElideMode(Qt::ElideRight);
        l->setFrameShape(QFrame::NoFrame);
        l->setMinimumWidth(400);
        row->addWidget(l, 1);
        return l;
    };
    recentFiles_ = list("MRUPolyList");
    recentFolders_ = list("MRUFolderPolyList");
    for (QListWidget* l : {recentFiles_, recentFolders_}) {
        // Row 0 of each list is its heading. fillRecentList relies on it and puts the entries from
        // row 1 on.
        auto* head = new QListWidgetItem(l == recentFiles_ ? "Recent files" : "Recent folders", l);
        QFont f = head->font();
        f.setPointSizeF(f.pointSizeF() * 1.4);
        head->setFont(f);
        // Leaving out the selectable flag keeps the heading from being highlighted like an entry.
        head->setFlags(Qt::ItemIsEnabled);
    }
    connect(recentFiles_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The heading has no stored number, and toInt turns that into 0, which is also the number
        // of the most recent entry. The row test below is what keeps a click on the heading from
        // opening that file. The folder list works the same way.
        const int tag = item->data(Qt::UserRole).toInt();
        if (item != recentFiles_->item(0))
            openRecentFile(tag);
    });
    connect(recentFolders_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int tag = item->data(Qt::UserRole).toInt();
        if (item != recentFolders_->item(0))
            openRecentFolder(tag);
    });
    return page;
}

namespace {

// A drawing-pin picture, upright when unpinned and tilted when pinned.
QIcon pinIcon()
{
    QIcon icon;
    // Both pictures go into one icon, under On and Off, so a checkable button changes its picture
    // by itself when toggled.
    for (const bool pinned : {false, true}) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Puts the origin at the centre of the 16 by 16 picture, so the rotation turns about the
        // centre and the coordinates below run from -8 to 8.
        p.translate(8, 8);
        p.rotate(pinned ? 0 : 45);
        p.setPen(QPen(QColor(96, 96, 96), 1.5));
        p.drawLine(QPointF(0, 1), QPointF(0, 7));
        p.setBrush(pinned ? QColor(0, 120, 215) : QColor(160, 160, 160));
        p.drawEllipse(QPointF(0, -3), 4, 4);
        // Painting has to end before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pm, QIcon::Normal, pinned ? QIcon::On : QIcon::Off);
    }
    return icon;
}

// Fills a recent list after its header: one item per entry (name, then the full text), the
// item's tag its entry's number, a pin button at its right end with the list's hint (the pin
// marks an entry for the eye only). Items are only ever added: the list never shrinks in a run.
void fillRecentList(QListWidget& list, int count, const char* icon, const QString& pinHint,
                    const std::function<std::string(int)>& entry,
                    const std::function<QString(const QString&)>& caption)
{
    // One row more than there are entries, for the heading. A list with just its heading and a
    // count of 3 gains three rows; a second call with 3 adds none and only rewrites the texts.
    while (list.count() < count + 1) {
        auto* item = new QListWidgetItem(&list);
        // The height leaves room for the two lines of the caption.
        item->setSizeHint(QSize(0, 35));
        item->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
        // The pin sits on a transparent strip over the item; clicks beside it reach the list.
        auto* strip = new QWidget;
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 4, 0);
        row->addStretch(1);
        auto* pin = new QToolButton(strip);
        pin->setObjectName("abPin");
        pin->setAutoRaise(true);
        pin->setCheckable(true);
        pin->setIcon(pinIcon());
        pin->setToolTip(pinHint);
        row->addWidget(pin);
        // The list takes ownership of the strip, and with it of the pin.
        list.setItemWidget(item, strip);
    }
    // Rows and entries differ by one: row 1 shows entry 0. Old rows are rewritten too, because
    // opening a file can change which entry belongs in which row.
    for (int i = 1; i < list.count() && i <= count; ++i) {
        const QString full = QString::fromStdString(entry(i - 1));
        QListWidgetItem* item = list.item(i);
        item->setData(Qt::UserRole, i - 1);
        item->setText(caption(full));
        item->setToolTip(full);
    }
}

} // namespace

void TTMSFrame::UpdateMRUPolyList()
{
    const TMRUList& mru = win_.MRUList;
    // The functions passed here are called before fillRecentList returns, so capturing mru by
    // reference is enough.
    fillRecentList(*recentFiles_, mru.Count(), "document-open-recent", RecentFilePinHint, [&mru](int i) { return mru.GetString(i); },
                   [](const QString& full) {
                       // "/data/a.dat" is shown as "a.dat" with "/data" on the line below.
                       const QFileInfo info(full);
                       return info.fileName() + "\n" + info.path();
                   });
}

void TTMSFrame::UpdateMRUFolderPolyList()
{
    const TMRUList& mru = win_.MRUList;
    // "/data/run1/" is shown as "run1" with the full path below it.
    fillRecentList(*recentFolders_, mru.PathCount(), "folder", RecentFolderPinHint, [&mru](int i) { return mru.GetPathString(i); },
                   [](const QString& full) { return lastFolderName(full) + "\n" + full; });
}

// The number is the one fillRecentList stored in the item. An empty name opens nothing, but the
// backstage closes all the same.
void TTMSFrame::openRecentFile(int i)
{
    const std::string name = win_.MRUList.GetString(i);
    if (!name.empty()) {
        win_.path.append(QString::fromStdString(name));
        ActionFileOpenExecute(win_);
    }
    closeBackstage();
}

void TTMSFrame::openRecentFolder(int i)
{
    const std::string folder = win_.MRUList.GetPathString(i);
    if (!folder.empty()) {
        // The path is emptied so that no file is named, and the folder is set before the open
        // action runs. This writes to the program's options themselves, not to a setting for this
        // one call.
        win_.path.clear();
        options().Spektrenordner = folder;
        ActionFileOpenExecute(win_);
    }
    closeBackstage();
}

// ---- print ---------------------------------------------------------------------------------

QWidget* TTMSFrame::printPage()
{
    auto* page = new QWidget;
    page->setObjectName("FileMenuPage6");
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(24, 16, 24, 16);
    auto* left = new QWidget(page);
    left->setFixedWidth(300);
    QVBoxLayout* v = pageLayout(left);
    v->setContentsMargins(0, 0, 0, 0);
    QLabel* h = header("Print", left, "FileMenuHeader6");
    v->addWidget(h);
    captions_.append(h);
    auto* copiesRow = new QHBoxLayout;
    auto* copiesLabel = new QLabel("Copies: ", left);
    captions_.append(copiesLabel);
    copies_ = new QSpinBox(left);
    copies_->setObjectName("aseCopies");
    copies_->setMinimum(1);
    copies_->setMaximum(999);
    copies_->setValue(1);
    copiesRow->addWidget(copiesLabel);
    copiesRow->addWidget(copies_);
    copiesRow->addStretch(1);
    v->addLayout(copiesRow);
    auto* print = new QToolButton(left);
    print->setObjectName("agbPrint");
    print->setText("Print");
    print->setIcon(QIcon::fromTheme("document-print"));
    print->setIconSize(QSize(32, 32));
    print->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(print, &QToolButton::clicked, this, [this] { Print(); });
    v->addWidget(print);
    QLabel* printerHeader = header("Printer", left, "lPrinterSection");
    captions_.append(printerHeader);
    v->addWidget(printerHeader);
    printers_ = new QComboBox(left);
    printers_->setObjectName("aocbPrinters");
    // The activated signal comes from a choice by the user and not from setCurrentIndex, which is
    // why refreshPrintPage calls choosePrinter itself.
    connect(printers_, &QComboBox::activated, this, [this](int index) { choosePrinter(index); });
    v->addWidget(printers_);
    auto* settings = new QPushButton("Printer Settings", left);
    settings->setObjectName("abPrinterSettings");
    connect(settings, &QPushButton::clicked, this, [this] {
        // A new set-up dialog owned by the main window each time.
        QPageSetupDialog dialog(printer_.get(), &win_);
        dialog.exec();
        // The dialog works on printer_, which the preview also holds, so the preview is redrawn
        // after it closes, accepted or not.
        preview_->updatePreview();
    });
    v->addWidget(settings);
    v->addStretch(1);
    row->addWidget(left);

    preview_ = new QPrintPreviewWidget(printer_.get(), page);
    preview_->setObjectName("PrintPreview");
    // The preview asks for its content through this signal. The chart is looked up anew each time
    // and not stored, so the picture follows the current view; when neither kind is in front,
    // nothing is drawn.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
        // The current view's chart: spectra and EEM views.
        if (platform::chart::Chart* eem = currentEEMChart(win_))
            platform::chart::printChart(*eem, *p);
        else if (win_.CurrentPageType == ViewKind::Spectra && win_.CurrentSpectraFrame)
            platform::chart::printChart(*win_.CurrentSpectraFrame->SpectraChart, *p);
    });
    row->addWidget(preview_, 1);
    return page;
}

void TTMSFrame::refreshPrintPage()
{
    // The view must be detected first, because updatePreview at the end paints whatever view is
    // then current.
    win_.DetectCurrentview();
    // Orientation and margins return to landscape and 5 mm at each showing, over anything chosen
    // earlier in the settings dialog.
    printer_->setPageOrientation(QPageLayout::Landscape);
    printer_->setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    // The installed printers in the printing system's order, then a PDF file.
    const QSignalBlocker block(printers_);
    printers_->clear();
    printers_->addItems(platform::printQueueNames());
    printers_->addItem(PrintToPdfEntry);
    // Keeps the earlier choice if that queue still exists and otherwise takes the last entry, the
    // PDF file. With two queues the entries are 0, 1 and 2 for PDF; a vanished queue gives -1 and
    // then 3 - 1 = 2. An empty queue_, as on first use, ends there too.
    int current = queue_.isEmpty() ? -1 : printers_->findText(queue_);
    if (current < 0)
        current = printers_->count() - 1;
    printers_->setCurrentIndex(current);
    choosePrinter(current);
    preview_->updatePreview();
}

// Points printer_ at the chosen entry and records it in queue_, whose being empty is what Print
// and refreshPrintPage take as the sign for PDF. The file name is not asked for here but at
// printing.
void TTMSFrame::choosePrinter(int index)
{
    const QString name = printers_->itemText(index);
    if (name == PrintToPdfEntry) {
        queue_.clear();
        printer_->setOutputFormat(QPrinter::PdfFormat);
    } else {
        queue_ = name;
        printer_->setOutputFormat(QPrinter::NativeFormat);
        printer_->setPrinterName(name);
    }
    // Set again after the switch, so that the page is landscape whatever the new printer or format
    // brings with it.
    printer_->setPageOrientation(QPageLayout::Landscape);
}

void TTMSFrame::Print()
{
    Delay(400);
    win_.DetectCurrentview();
    // Landscape is enforced once more, since the settings dialog may have turned the page.
    printer_->setPageOrientation(QPageLayout::Landscape);
    printer_->setCopyCount(copies_->value());
    // Spectra and EEM views print their chart; other kinds print nothing.
    TFrameSpectra* view = win_.CurrentPageType == ViewKind::Spectra ? win_.CurrentSpectraFrame.data() : nullptr;
    // An EEM chart goes first and the spectra view is the fallback. With neither, the chart stays
    // null and the backstage just closes.
    platform::chart::Chart* chart = currentEEMChart(win_);
    if (!chart && view)
        chart = view->SpectraChart;
    if (chart) {
        bool go = true;
        if (queue_.isEmpty()) {
            const QString file = askSaveFileName("SavePrintPdf", "Print to PDF file", options().Speicherordner,
                                                 "Portable Document Format (*.pdf)", "pdf");
            // An empty name means that no file was chosen, and nothing is printed.
            go = !file.isEmpty();
            printer_->setOutputFileName(file);
        }
        // A PDF file that cannot be written is named with its reason; the program goes on.
        if (go) {
            try {
                // A spectra view can be set while the chart found is an EEM one, so the chart
                // itself decides which frame prints.
                if (view && chart == view->SpectraChart)
                    view->Print(*printer_, queue_);
                else if (auto* eem = qobject_cast<TFrameEEM*>(win_.CurrentEEMFrame.data()))
                    eem->Print(*printer_, queue_);
            } catch (const Error& e) {
                // Handling the error here lets closeBackstage below still run. Exceptions of other
                // types pass on to the caller.
                prompts().showError(e.what());
            }
        }
    }
    closeBackstage();
}

// ---- about ---------------------------------------------------------------------------------

QWidget* TTMSFrame::aboutPage()
{
    const EditionConstants& ed = editionConstants();
    auto* page = new QWidget;
    page->setObjectName("FileMenuPage8");
    page->setMinimumWidth(450);
    QVBoxLayout* v = pageLayout(page);
    QLabel* product = header(QString::fromStdString(ed.ProductName), page, "lAboutProduct");
    captions_.append(product);
    v->addWidget(product);
    // The version text is passed with its length, so it does not need a closing zero.
    auto* text = new QLabel("Brimwell Software for optical spectroscopy\nVersion " +
                                QString::fromUtf8(ProgramVersionText.data(), qsizetype(ProgramVersionText.size())),
                            page);
    text->setObjectName("lAboutText");
    captions_.append(text);
    v->addWidget(text);
    v->addSpacing(12);
    auto* firm = new QLabel(QString::fromStdString(ed.FirmName + "\n" + ed.FirmAddress), page);
    firm->setObjectName("lAboutFirm");
    captions_.append(firm);
    v->addWidget(firm);
    // Both values are escaped because the label shows rich text. They are filled in by a single
    // arg call, so a "%2" inside the first would not be taken for the second's place.
    auto* links = new QLabel(QString("<a href=\"mailto:%1\">%1</a><br><a href=\"%2\">%2</a>")
                                 .arg(QString::fromStdString(ed.FirmMail).toHtmlEscaped(),
                                      QString::fromStdString(ed.FirmWeb).toHtmlEscaped()),
                             page);
    links->setObjectName("lAboutLinks");
    links->setTextFormat(Qt::RichText);
    // With this off the label reports a click through linkActivated, and the handler below gives
    // the link to the desktop.
    links->setOpenExternalLinks(false);
    connect(links, &QLabel::linkActivated, this, [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    v->addWidget(links);
    v->addStretch(1);
    return page;
}

void TTMSFrame::AdaptStyle()
{
    // Captions light grey on the dark styles (Office 2016 and 2019 Black), black on the others.
    const bool black = isDarkStyle(options().AppStyle);
    // Labels not entered in captions_ keep their colours, as the links on the about page do.
    for (QLabel* l : captions_) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, black ? QColor(0xC0, 0xC0, 0xC0) : QColor(0, 0, 0));
        l->setPalette(p);
    }
}

} // namespace ardeno
