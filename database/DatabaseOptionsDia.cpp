/*
 * Builds a three-page dialog in code and moves values between its controls and an identification
 * record held by reference. The constructor creates the controls without record values; the first
 * show copies the record in, and from then on the controls hold the edits until they are applied.
 * Applying copies the controls back to the record and then hands the two hit limits to the
 * database of the current view, relisting its samples if the displayed number changed. The logo
 * has no field of its own: the text of its file name label carries the choice from loading to
 * applying.
 */
#include "database/DatabaseOptionsDia.h"

#include "database/IdentityFrame.h"
#include "database/IdentityGrids.h"
#include "platform/grid/StringGrid.h"

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "core/Prompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ardeno {

namespace {

// The range also limits values set later by code: with a range of 2 to 50, a record value of 1 is
// shown as 2, and applying then stores 2.
QSpinBox* spin(const char* name, int lo, int hi)
{
    auto* s = new QSpinBox;
    s->setObjectName(name);
    s->setRange(lo, hi);
    return s;
}

QCheckBox* check(const char* name, const char* caption)
{
    auto* c = new QCheckBox(caption);
    c->setObjectName(name);
    return c;
}

// An empty name and the name of a folder both give false.
bool isFile(const QString& name) { return !name.isEmpty() && QFileInfo(name).isFile(); }

} // namespace

// The record must outlive the dialog, as only a reference is kept. The view may go earlier: its
// QPointer then turns null and applying changes the record alone.
TDatabaseOptionsDia::TDatabaseOptionsDia(TIdentify& record, TFrameIdentity* view, QWidget* parent)
    : QDialog(parent), record_(record), view_(view)
{
    setObjectName("DatabaseOptionsDia");
    setWindowTitle("Identify: database related options");
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel("Database options:"));
    AdvOfficePager11 = new QTabWidget;
    AdvOfficePager11->setObjectName("AdvOfficePager11");
    column->addWidget(AdvOfficePager11, 1);

    // Spectra and names.
    auto* content = new QWidget;
    content->setObjectName("aop_Content");
    auto* c = new QVBoxLayout(content);
    auto* hint = new QLabel("These settings are used while importing reference spectra && loading sample spectra");
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    c->addWidget(hint);
    c->addWidget(new QLabel("Create Reference IDs && Sample IDs from:"));
    aorgIDSource = new QComboBox;
    aorgIDSource->setObjectName("aorgIDSource");
    // The position in this list is the number stored as ID_source, so new entries can only go at
    // the end, together with the upper limit in FormActivate.
    aorgIDSource->addItems({"Folder name", "Filename", "Legend text"});
    c->addWidget(aorgIDSource);
    auto* box = new QGroupBox("create Ref./Sample IDs:");
    auto* rules = new QVBoxLayout(box);
    aorbFixedLength = new QRadioButton("from the");
    aorbFixedLength->setObjectName("aorbFixedLength");
    acb_FirstLast = new QComboBox;
    acb_FirstLast->setObjectName("acb_FirstLast");
    // Index 0 stands for FirstPart = true, both when filling and when applying.
    acb_FirstLast->addItems({"first", "last"});
    ase_CharNumbers = spin("ase_CharNumbers", 2, 50);
    auto* fixed = new QHBoxLayout;
    fixed->addWidget(aorbFixedLength);
    fixed->addWidget(acb_FirstLast);
    fixed->addWidget(ase_CharNumbers);
    fixed->addWidget(new QLabel("characters"));
    fixed->addStretch();
    rules->addLayout(fixed);
    aorbFromBeginning = new QRadioButton("from the beginning to this ");
    aorbFromBeginning->setObjectName("aorbFromBeginning");
    aeCharStringBeginning = new QLineEdit;
    aeCharStringBeginning->setObjectName("aeCharStringBeginning");
    auto* begin = new QHBoxLayout;
    begin->addWidget(aorbFromBeginning);
    begin->addWidget(aeCharStringBeginning);
    begin->addWidget(new QLabel("character(s)"));
    rules->addLayout(begin);
    aorbToEnd = new QRadioButton("from this ");
    aorbToEnd->setObjectName("aorbToEnd");
    aeCharStringEnd = new QLineEdit;
    aeCharStringEnd->setObjectName("aeCharStringEnd");
    auto* end = new QHBoxLayout;
    end->addWidget(aorbToEnd);
    end->addWidget(aeCharStringEnd);
    end->addWidget(new QLabel("character(s) to the end"));
    rules->addLayout(end);
    auto* group = new QButtonGroup(this); // one of the three rules
    for (QRadioButton* b : {aorbFixedLength, aorbFromBeginning, aorbToEnd})
        group->addButton(b);
    c->addWidget(box);
    c->addStretch();
    // The pages are added in the order of the record's Tabtype: 0 for this one, then 1 and 2.
    // Moving a page changes which one a stored record opens.
    AdvOfficePager11->addTab(content, "Spectra && Names");

    // Searches and results.
    auto* searching = new QWidget;
    searching->setObjectName("aop_Searching");
    auto* s = new QFormLayout(searching);
    aeMaxHitsDisp = spin("aeMaxHitsDisp", 1, 100);
    aeMaxHitsSave = spin("aeMaxHitsSave", 1, 500);
    s->addRow("number of displayed search hits", aeMaxHitsDisp);
    s->addRow("number of saved search hits", aeMaxHitsSave);
    aocbOpenXLS = check("aocbOpenXLS", "Open in Excel after XLS export");
    aocbOpenPDF = check("aocbOpenPDF", "Open PDFs after PDF export");
    aocbNormalizeResultSpectraPlot = check("aocbNormalizeResultSpectraPlot", "Normalize spectra for results plot");
    s->addRow(aocbOpenXLS);
    s->addRow(aocbOpenPDF);
    s->addRow(aocbNormalizeResultSpectraPlot);
    AdvOfficePager11->addTab(searching, "Searches && Results");

    // Reporting.
    auto* reporting = new QWidget;
    reporting->setObjectName("aop_Reporting");
    auto* r = new QFormLayout(reporting);
    aeCompanyName = new QLineEdit;
    aeCompanyName->setObjectName("aeCompanyName");
    r->addRow("name of company/ institutiton", aeCompanyName);
    mCompanyAddress = new QPlainTextEdit;
    mCompanyAddress->setObjectName("mCompanyAddress");
    r->addRow("address of company/ institution", mCompanyAddress);
    aoiCompanyLogo = new QLabel;
    aoiCompanyLogo->setObjectName("aoiCompanyLogo");
    aoiCompanyLogo->setFixedSize(160, 80);
    // The picture is stretched to the fixed 160 x 80 label whatever its own proportions; the file
    // itself is not touched.
    aoiCompanyLogo->setScaledContents(true);
    r->addRow("logo of company/ institution", aoiCompanyLogo);
    // This text stands until a picture has been loaded. It is normally not the name of a file, so
    // applying then leaves the record's logo name alone.
    lLogoFilename = new QLabel("logo filename");
    lLogoFilename->setObjectName("lLogoFilename");
    lLogoFilename->setTextFormat(Qt::PlainText);
    r->addRow(lLogoFilename);
    auto* load = new QPushButton("Load image");
    load->setObjectName("AdvMetroButton2");
    connect(load, &QPushButton::clicked, this, &TDatabaseOptionsDia::LoadImage);
    r->addRow(load);
    acbPageFormat = new QComboBox;
    acbPageFormat->setObjectName("acbPageFormat");
    // The list index becomes the record's page format number, hence the items come from the shared
    // array in its own order.
    for (const char* f : PageFormatNames)
        acbPageFormat->addItem(f);
    r->addRow("page format", acbPageFormat);
    AdvOfficePager11->addTab(reporting, "Reporting");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton("Close");
    close->setObjectName("AdvMetroButton1");
    // Rejecting needs no undo, because no control writes to the record while it is edited.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* apply = new QPushButton("Apply");
    apply->setObjectName("OKBtn");
    apply->setDefault(true);
    connect(apply, &QPushButton::clicked, this, &TDatabaseOptionsDia::ApplyDatabaseOptions);
    buttons->addWidget(close);
    buttons->addWidget(apply);
    column->addLayout(buttons);
}

// The controls are filled before the base class handles the event. The flag limits this to the
// first show, so hiding and showing the dialog again keeps edits that were not applied.
void TDatabaseOptionsDia::showEvent(QShowEvent* event)
{
    if (!activated_)
        FormActivate();
    QDialog::showEvent(event);
}

// Preview and label change together or not at all: the picture is loaded into a local pixmap
// first, so a missing or unreadable file leaves the former logo and its name in place.
bool TDatabaseOptionsDia::showLogo(const QString& fileName)
{
    QPixmap logo;
    if (!isFile(fileName) || !logo.load(fileName))
        return false;
    aoiCompanyLogo->setPixmap(logo);
    lLogoFilename->setText(fileName);
    return true;
}

void TDatabaseOptionsDia::FormActivate()
{
    activated_ = true;
    const TIdentify& id = record_;
    // A page number outside 0 to 2 leaves the current page open instead of being clamped.
    if (id.Tabtype >= 0 && id.Tabtype <= 2)
        AdvOfficePager11->setCurrentIndex(id.Tabtype);
    // A number outside the list is drawn to its nearest end, for example 7 to 2, and applying
    // stores the clamped number.
    aorgIDSource->setCurrentIndex(std::clamp(id.ID_source, 0, 2));
    // In the choice of the rule below, FixedLength is tested first and FromBeginning counts only
    // without it. Applying relies on this order, since it sets both flags for the fixed length
    // rule.
    acb_FirstLast->setCurrentIndex(id.FirstPart ? 0 : 1);
    (id.FixedLength ? aorbFixedLength : id.FromBeginning ? aorbFromBeginning : aorbToEnd)->setChecked(true);
    ase_CharNumbers->setValue(id.CharNumber);
    aeCharStringBeginning->setText(qs(id.CharStringBeginning));
    aeCharStringEnd->setText(qs(id.CharStringEnd));
    aeMaxHitsDisp->setValue(id.MaxHitsDisp);
    aeMaxHitsSave->setValue(id.MaxHitsSave);
    aocbOpenXLS->setChecked(id.OpenXLS);
    aocbOpenPDF->setChecked(id.OpenPDF);
    aocbNormalizeResultSpectraPlot->setChecked(id.NormalizeResultSpectraPlot);
    // The limits 0 and 8 match the nine entries of PageFormatNames and must change with them.
    acbPageFormat->setCurrentIndex(std::clamp(id.pageformat, 0, 8));
    aeCompanyName->setText(qs(id.name));
    // The record keeps CR LF line ends while the edit works with LF alone; applying converts back.
    mCompanyAddress->setPlainText(qs(id.address).replace("\r\n", "\n"));
    // A logo name without a folder is looked up in the data folder; the record keeps the
    // name it has until "Apply".
    QString logo = qs(id.logofilename);
    // A name equal to its own file name part has no folder. The data folder is put in front
    // without a separator, so it has to end with one.
    if (!logo.isEmpty() && QFileInfo(logo).fileName() == logo)
        logo = qs(coreSettings().DataFolder) + logo;
    // The result is not needed: on failure the label keeps its text and the record its name. On
    // success the label holds the name with its folder, which is what applying stores.
    showLogo(logo);
}

void TDatabaseOptionsDia::LoadImage()
{
    FileDialogQuery q;
    q.objectName = "OpenPictureDialog1";
    q.caption = "Load image";
    q.folder = options().Speicherordner;
    q.filter = "Images (*.png *.jpg *.jpeg *.bmp *.gif);;All files (*)";
    // A cancelled dialog gives an empty list and changes nothing; of several names only the first
    // is used.
    const std::vector<std::string> chosen = prompts().askOpenFileNames(q).fileNames;
    if (!chosen.empty() && !showLogo(qs(chosen.front())))
        ShowMessage(chosen.front() + ": not an image");
}

void TDatabaseOptionsDia::ApplyDatabaseOptions()
{
    TIdentify& id = record_;
    id.Tabtype = AdvOfficePager11->currentIndex();
    id.ID_source = aorgIDSource->currentIndex();
    id.FixedLength = aorbFixedLength->isChecked();
    // Only the "to the end" rule clears this flag. Fixed length gives FixedLength and
    // FromBeginning both true, "from the beginning" gives false and true, "to the end" gives false
    // and false.
    id.FromBeginning = !aorbToEnd->isChecked();
    id.FirstPart = acb_FirstLast->currentIndex() == 0;
    id.CharNumber = ase_CharNumbers->value();
    id.CharStringBeginning = aeCharStringBeginning->text().toStdString();
    id.CharStringEnd = aeCharStringEnd->text().toStdString();
    id.MaxHitsDisp = aeMaxHitsDisp->value();
    id.MaxHitsSave = aeMaxHitsSave->value();
    id.NormalizeResultSpectraPlot = aocbNormalizeResultSpectraPlot->isChecked();
    id.OpenXLS = aocbOpenXLS->isChecked();
    id.OpenPDF = aocbOpenPDF->isChecked();
    id.pageformat = acbPageFormat->currentIndex();
    id.name = aeCompanyName->text().toStdString();
    id.address = mCompanyAddress->toPlainText().replace("\n", "\r\n").toStdString();
    // Only the name of an existing file is taken over, so neither the initial label text nor a
    // file deleted meanwhile replaces the stored name.
    if (isFile(lLogoFilename->text()))
        id.logofilename = lLogoFilename->text().toStdString();

    // The view may have been destroyed while the dialog was open, and it may have no database; in
    // both cases the record is already complete.
    if (TFrameIdentity* view = view_.data(); view && view->SpecDB) {
        TSpectralDataBase& db = *view->SpecDB;
        // The grid is rebuilt only for a changed number. The database gets the new limit first, as
        // the samples are listed again from it.
        if (id.MaxHitsDisp != db.MaxHitsDisplayed) {
            db.MaxHitsDisplayed = id.MaxHitsDisp;
            if (db.SamplesCount() > 0) {
                // Every sample and hit row goes; the samples are listed again with the new
                // number of hit rows. Their plots go first, as the new rows are not shown.
                platform::StringGrid& g = *view->asgSampleSpectraGrid;
                view->asgSampleSpectraGridCheckBoxClick(samplecol::Show, 1, false);
                // Going from the last row upwards keeps the numbers of the rows still to be
                // visited valid after a removal. Rows 0 and 1 stay, as do rows without a name.
                for (int row = g.rowCount() - 1; row >= 2; --row)
                    if (!g.cell(samplecol::Name, row).isEmpty())
                        g.removeRows(row, 1);
                view->AddSamplesToGrid();
            }
        }
        // The number of saved hits has no effect on the rows shown, so it is set without
        // relisting.
        db.MaxHitsSaved = id.MaxHitsSave;
    }
    accept();
}

} // namespace ardeno
