/*
 * Runs the batch export of a spectra view. ActionBatchExportExecute opens a modal dialog whose
 * constructor fills the widgets from the stored TMultiSave settings and the options. Export writes
 * the widgets' state back into those settings, then calls exportMultiFile or exportSingleFiles,
 * which read the settings and pass the spectra to SaveSpectraBatch. Filepath follows the folder
 * field and is the target for a new location. The click handlers keep the widgets consistent;
 * setChecked does not emit clicked, so they are also called by hand.
 */
#include "shell/BatchExportDialog.h"

#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Numbers.h"
#include "core/OperationSettings.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Utils.h"
#include "formats/BatchExport.h"
#include "platform/ribbon/StatusBar.h"
#include "view/SpectraFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace ardeno {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Shows the wait cursor for the life of the object. Qt keeps override cursors on a stack, so each
// one set needs its restore; the destructor does it on an early return or an exception too.
struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

TMultiSaveDia::TMultiSaveDia(TMainWin& win, TFrameSpectra& view, QWidget* parent)
    : QDialog(parent), win_(win), view_(view)
{
    setObjectName("TMultiSaveDia");
    setWindowTitle(tr("Batch export spectral data"));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(tr("Select file type for export:"), this));
    SaveType = new QComboBox(this);
    SaveType->setObjectName("SaveType");
    const int ed = coreSettings().EditionVariant;
    std::string own = "Korvane binary file (*.tqd)";
    if (ed != edition::None && ed != edition::Brimwell) {
        const std::string product = ed == edition::Pyxo       ? "Pyxo"
                                    : ed == edition::Strovane ? "Strovane"
                                    : ed == edition::Kwp      ? "KWP"
                                    : ed == edition::Tamsorin ? "Tamsorin"
                                                              : "Korvane";
        own = product + (ed == edition::Tamsorin ? " binary file (*.qel)" : " binary file (*.tqd)");
    }
    // The order of the entries matters: the chosen index is stored as SaveType and passed to
    // batchExportExtension, so moving an entry would change what stored choices mean. The edition
    // changes only the label at index 3.
    for (const std::string& item :
         {std::string("THERMO Galactic  GRAMS  (*.spc)"), std::string("JCAMP-DX 4.24/5.0  (*.dx)"),
          std::string("Excel compatible ASCII [xy..xy]  (*.csv)"), own,
          std::string("FOSS WinISI/ ISIScan NIR spectra (*.nir)")})
        SaveType->addItem(qs(item));
    layout->addWidget(SaveType);

    auto* groups = new QHBoxLayout;
    // Radio buttons with the same parent exclude one another, so each pair gets a box of its own;
    // in a shared parent, choosing a location would clear the output choice. The pair comes back
    // in the order of the captions, which std::tie relies on.
    const auto radioGroup = [&](const char* name, const char* title, const char* a, const char* b) {
        auto* box = new QGroupBox(tr(title), this);
        box->setObjectName(name);
        auto* v = new QVBoxLayout(box);
        auto* first = new QRadioButton(tr(a), box);
        auto* second = new QRadioButton(tr(b), box);
        v->addWidget(first);
        v->addWidget(second);
        groups->addWidget(box);
        return std::pair{first, second};
    };
    std::tie(SingleFiles, MultiFile) = radioGroup("SaveOutput", "export data as", "single file(s)", "multi-file");
    std::tie(SameLocation, NewLocation) =
        radioGroup("SaveLocation", "file location", "same location(s)", "new location");
    layout->addLayout(groups);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("folder name:"), this), 0, 0);
    EFileLocation = new QLineEdit(this);
    EFileLocation->setObjectName("EFileLocation");
    grid->addWidget(EFileLocation, 0, 1);
    EFileLocationBtn = new QToolButton(this);
    EFileLocationBtn->setObjectName("EFileLocationBtn");
    EFileLocationBtn->setText("...");
    grid->addWidget(EFileLocationBtn, 0, 2);
    CheckBoxSpekName = new QCheckBox(tr("new file name (successive numbering)"), this);
    CheckBoxSpekName->setObjectName("CheckBoxSpekName");
    grid->addWidget(CheckBoxSpekName, 1, 0, 1, 3);
    ESpekname = new QLineEdit(this);
    ESpekname->setObjectName("ESpekname");
    grid->addWidget(ESpekname, 2, 0, 1, 3);
    CheckBoxLegends = new QCheckBox(tr("legends as file name"), this);
    CheckBoxLegends->setObjectName("CheckBoxLegends");
    grid->addWidget(CheckBoxLegends, 3, 0, 1, 3);
    layout->addLayout(grid);

    ExportProgressBar = new QProgressBar(this);
    ExportProgressBar->setObjectName("ExportProgressBar");
    ExportProgressBar->setVisible(false);
    layout->addWidget(ExportProgressBar);
    ExportMemo = new QPlainTextEdit(this);
    ExportMemo->setObjectName("ExportMemo");
    ExportMemo->setReadOnly(true);
    layout->addWidget(ExportMemo, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    AdvMetroButton1 = new QPushButton(tr("Export!"), this);
    AdvMetroButton1->setObjectName("AdvMetroButton1");
    AdvMetroButton2 = new QPushButton(tr("Close"), this);
    AdvMetroButton2->setObjectName("AdvMetroButton2");
    // Enter in a text field closes the dialog instead of starting an export.
    AdvMetroButton2->setDefault(true);
    buttons->addWidget(AdvMetroButton1);
    buttons->addWidget(AdvMetroButton2);
    layout->addLayout(buttons);

    // The choices of the last export.
    const TMultiSave& m = multiSaveSettings();
    (m.SaveOutput == 1 ? MultiFile : SingleFiles)->setChecked(true);
    (m.SaveLocation == 1 ? NewLocation : SameLocation)->setChecked(true);
    // A stored index outside the list falls back to the first format: with five entries, 0 to 4
    // are taken, while -1 or 5 become 0.
    SaveType->setCurrentIndex(m.SaveType >= 0 && m.SaveType < SaveType->count() ? m.SaveType : 0);
    ESpekname->setText(qs(m.SaveFilename));
    CheckBoxSpekName->setChecked(m.NewFilename);
    CheckBoxLegends->setChecked(m.UseLegends);
    const std::string& folder = options().Speicherordner.empty() ? options().Spektrenordner : options().Speicherordner;
    EFileLocation->setText(qs(folder));
    // Set by hand because textChanged is connected further down and does not report this first
    // text.
    Filepath = folder;
    // Brings the enabled states in line with the choices just loaded. SaveOutputClick may still
    // change them, since a multi-file choice forces the new location and the file name box.
    SaveLocationClick();
    SaveOutputClick();
    CheckBoxSpekNameClick();

    connect(SameLocation, &QRadioButton::clicked, this, [this] { SaveLocationClick(); });
    connect(NewLocation, &QRadioButton::clicked, this, [this] { SaveLocationClick(); });
    connect(SingleFiles, &QRadioButton::clicked, this, [this] { SaveOutputClick(); });
    connect(MultiFile, &QRadioButton::clicked, this, [this] { SaveOutputClick(); });
    connect(CheckBoxSpekName, &QCheckBox::clicked, this, [this] { CheckBoxSpekNameClick(); });
    // textChanged also fires for setText, so a folder picked with the button reaches Filepath the
    // same way as typed text. Typed text may lack the trailing slash; the exports add it with
    // withSlash.
    connect(EFileLocation, &QLineEdit::textChanged, this, [this](const QString& t) { Filepath = t.toStdString(); });
    connect(EFileLocationBtn, &QToolButton::clicked, this, [this] {
        const QString picked =
            QFileDialog::getExistingDirectory(this, tr("Select folder"), qs(options().Spektrenordner));
        if (!picked.isEmpty() && QFileInfo(picked).isDir())
            EFileLocation->setText(qs(withSlash(picked.toStdString())));
    });
    connect(AdvMetroButton1, &QPushButton::clicked, this, [this] { Export(); });
    // Closing keeps the choices and the folder but drops the file name. The next dialog starts
    // with an empty name field, or with the first spectrum's file name if multi-file was stored.
    connect(AdvMetroButton2, &QPushButton::clicked, this, [this] {
        storeChoices();
        multiSaveSettings().SaveFilename.clear();
        options().Speicherordner = Filepath;
        accept();
    });
}

void TMultiSaveDia::SaveLocationClick()
{
    const bool fresh = NewLocation->isChecked();
    EFileLocation->setEnabled(fresh);
    EFileLocationBtn->setEnabled(fresh);
}

void TMultiSaveDia::SaveOutputClick()
{
    if (MultiFile->isChecked()) {
        // One file for all spectra has no source folder of its own, so the new location is forced.
        // The direct call then enables the folder field, as no click takes place.
        NewLocation->setChecked(true);
        SaveLocationClick();
        CheckBoxSpekName->setText(tr("new multi-file name"));
        CheckBoxSpekName->setChecked(true);
        // A name is suggested only into an empty field, so typed text survives switching back and
        // forth. With data/run7.spc as the first source the suggestion is run7.
        if (ESpekname->text().isEmpty() && !view_.Spektren.empty())
            ESpekname->setText(qs(withoutExtension(filePart(view_.Spektren.front()->DateiName))));
        // Unchecked before it is hidden, so storeChoices does not save a choice the user cannot
        // see. Going back to single files shows the box again, still unchecked.
        CheckBoxLegends->setChecked(false);
        CheckBoxLegends->setVisible(false);
    } else {
        CheckBoxSpekName->setText(tr("new file name (successive numbering)"));
        CheckBoxLegends->setVisible(true);
    }
    CheckBoxSpekNameClick();
}

void TMultiSaveDia::CheckBoxSpekNameClick() { ESpekname->setEnabled(CheckBoxSpekName->isChecked()); }

// Leaves out the file name and the folder, which each caller sets itself: Export keeps the name in
// the field, closing clears the stored one.
void TMultiSaveDia::storeChoices()
{
    TMultiSave& m = multiSaveSettings();
    m.SaveType = SaveType->currentIndex();
    m.SaveOutput = MultiFile->isChecked() ? 1 : 0;
    m.SaveLocation = NewLocation->isChecked() ? 1 : 0;
    m.NewFilename = CheckBoxSpekName->isChecked();
    m.UseLegends = CheckBoxLegends->isChecked();
}

void TMultiSaveDia::log(const std::string& line) { ExportMemo->appendPlainText(qs(line)); }

void TMultiSaveDia::Export()
{
    QElapsedTimer timer;
    timer.start();
    storeChoices();
    multiSaveSettings().SaveFilename = ESpekname->text().toStdString();
    options().Speicherordner = Filepath;
    ExportMemo->clear();
    {
        BusyCursor busy;
        try {
            if (multiSaveSettings().SaveOutput == 1)
                exportMultiFile();
            else
                exportSingleFiles();
        } catch (const std::exception& e) {
            ExportProgressBar->setVisible(false);
            prompts().showError(e.what());
            return;
        }
    }
    ExportProgressBar->setVisible(false);
    win_.AdvOfficeStatusBar1->setPanelText(
        3, "  save file(s): " + qs(FloatToStr(static_cast<double>(timer.elapsed()) / 1000)) + " sec\r\n");
}

void TMultiSaveDia::exportMultiFile()
{
    const std::size_t n = view_.Spektren.size();
    log("exporting " + std::to_string(n) + " spectra into a multifile:");
    log(std::string(108, '-'));
    if (Filepath.empty()) {
        prompts().showMessage(BatchNoFolderText);
        return;
    }
    const std::string folder = withSlash(Filepath);
    std::string name = multiSaveSettings().SaveFilename;
    // An empty name becomes the default, which also goes into the field and the settings so that
    // the user sees the name in use.
    if (name.empty()) {
        name = BatchDefaultName;
        ESpekname->setText(qs(name));
        multiSaveSettings().SaveFilename = name;
    }
    // The name as it is written is the one tested: an existing file is never replaced.
    const std::string final =
        freeBatchName(folder, withoutExtension(MakeValidFileName(name)), batchExportExtension(multiSaveSettings().SaveType), 1);
    if (!SaveSpectraBatch(view_.Spektren, folder + final, true, -1, view_.Achsen, &win_.MRUList))
        return; // refused, and said so: nothing was exported
    log("multifile path: " + folder);
    log("multifile name: " + final);
    log("export finished!");
}

void TMultiSaveDia::exportSingleFiles()
{
    const TMultiSave& m = multiSaveSettings();
    const bool fresh = m.SaveLocation == 1;
    const int n = static_cast<int>(view_.Spektren.size());
    log("exporting " + std::to_string(n) + " spectra as single files into " +
        (fresh ? "new location: " + Filepath : std::string("same locations")));
    log(std::string(108, '-'));
    if (fresh && Filepath.empty()) {
        prompts().showMessage(BatchNoFolderText);
        return;
    }
    std::string base = m.SaveFilename;
    if (m.NewFilename && base.empty()) {
        base = BatchDefaultName;
        ESpekname->setText(qs(base));
        multiSaveSettings().SaveFilename = base;
    }
    const std::string ext = batchExportExtension(m.SaveType);
    QElapsedTimer timer;
    timer.start();
    ExportProgressBar->setRange(0, 100);
    ExportProgressBar->setValue(0);
    ExportProgressBar->setVisible(true);
    // Long lists are logged in about ten blocks instead of a line per file.
    const bool inBlocks = n > BatchLogLineByLineMax;
    // For 100 spectra this is 10: the log is flushed at i = 0, 10 and so on up to 90, and the last
    // nine lines follow with the call after the loop.
    const int blockEvery = std::max(1, n / 10);
    QStringList gathered;
    const auto flush = [&] {
        if (!gathered.isEmpty())
            ExportMemo->appendPlainText(gathered.join('\n'));
        gathered.clear();
    };
    for (int i = 0; i < n; ++i) {
        const int k = i + 1;
        const Spek_Type& s = *view_.Spektren[static_cast<std::size_t>(i)];
        const std::string source = s.DateiName;
        std::string folder;
        if (fresh) {
            folder = withSlash(Filepath);
        } else {
            // The folder is cut out of the source path with its slash: a/b/c.spc gives a/b/. A
            // name without a slash tells no folder, so that spectrum is logged and left out while
            // the rest go on.
            const auto slash = source.find_last_of('/');
            if (slash == std::string::npos) {
                gathered << qs("\"" + s.Text1.str() + "\" has no folder of its own: not exported");
                if (!inBlocks || i % blockEvery == 0)
                    flush();
                continue;
            }
            folder = source.substr(0, slash + 1);
        }
        std::string name = batchSingleName(s, k, n, m.NewFilename, m.UseLegends, base);
        if (name.empty())
            name = std::string(BatchDefaultName) + "_" + std::to_string(k);
        // The name is settled right before the file is written, so files made earlier in this loop
        // count as taken: two spectra with the same legend get different names.
        const std::string final = freeBatchName(folder, MakeValidFileName(name), ext, k);
        SaveSpectraBatch(view_.Spektren, folder + final, false, i, view_.Achsen, &win_.MRUList);
        win_.AdvOfficeStatusBar1->setPanelText(
            3, "  save file(s): " + qs(FloatToStr(static_cast<double>(timer.elapsed()) / 1000)) + " sec\r\n");
        ExportProgressBar->setValue(static_cast<int>(std::nearbyint(i * 100.0 / n)));
        gathered << qs("exporting " + filePart(source) + " as " + (fresh ? final : folder + final));
        if (!inBlocks || i % blockEvery == 0)
            flush();
    }
    // Shows the lines gathered since the last block; with nothing left it adds no empty line.
    flush();
    log("export finished!");
}

// Needs a current view with at least two spectra; otherwise the command ends without a message.
void ActionBatchExportExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view || view->Spektren.size() < 2)
        return;
    // runModalDialog takes ownership and deletes the dialog. The dialog holds plain references to
    // the window and the view, so both have to stay alive until it is closed.
    runModalDialog(win, new TMultiSaveDia(win, *view, &win), 520, 560);
}

} // namespace ardeno
