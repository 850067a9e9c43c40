/*
 * Runs the dialog that edits screening criteria, passing values between three places: the
 * program-wide ScreeningValues, the controls, and settings files. FormCreate prepares the lists
 * and the grid, and the first show copies the program-wide values into the controls. Loading a
 * file fills the controls and saving reads them, so neither touches the program-wide values;
 * ApplySettings alone writes those. criteriaRows turns grid text into numbers for both applying
 * and saving, and its result keeps the grid's row order, with entry 0 standing for the first row
 * below the headers.
 */
#include "database/ScreeningDia.h"

#include "core/Bytes.h"
#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "platform/grid/StringGrid.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace ardeno {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// Texts of the program-wide values are cut to their stored length, at a character boundary.
std::string cut(const QString& text)
{
    // The limit counts UTF-8 bytes while QString counts UTF-16 units, so the text is measured
    // again after each chop. With a limit of 4, "abcä" has 4 characters but 5 bytes and becomes
    // "abc".
    QString t = text;
    while (t.toUtf8().size() > static_cast<qsizetype>(ScreeningTextLength))
        t.chop(1);
    return ss(t);
}

// The position in this list is the stored peaktype: 0 present, 1 absent, 2 exclusive. Reordering
// the texts would change the meaning of saved criteria.
const QStringList PeakTypeTexts = {"present", "absent", "exclusive"};
// "green" is compared literally in criteriaRows and written literally in showRow, so a changed
// text must be changed there too.
const QStringList ResultTypeTexts = {"red", "green"};

QString number(double v) { return qs(FloatToStr(v)); }

std::string folderOf(const std::string& file)
{
    // A bare file name has no parent path and gives an empty folder.
    return std::filesystem::path(file).parent_path().string();
}

} // namespace

// Editors of the criteria cells: numbers in columns 0 to 4, the two lists, the hint as text;
// the header rows are not edited.
struct TScreeningDia::Behaviour : platform::GridBehaviour {
    bool canEditCell(int, int row) override { return row >= FixedRows; }
    platform::GridEditor editorType(int col, int row) override
    {
        if (row < FixedRows)
            return platform::GridEditor::None;
        // The column numbers here must agree with the header table in FormCreate and with the
        // reads in criteriaRows.
        if (col <= 4)
            return platform::GridEditor::Float;
        if (col <= 6)
            return platform::GridEditor::ComboList;
        return platform::GridEditor::Normal;
    }
    QStringList editorItems(int col, int) override
    {
        // The leading empty item lets the user take a peak type back; criteriaRows then stores -1,
        // because the empty text is not in PeakTypeTexts.
        if (col == 5)
            return QStringList{QString()} + PeakTypeTexts;
        return col == 6 ? ResultTypeTexts : QStringList{};
    }
};

// Builds the controls and connects them. The values are held by reference and must outlive the
// dialog; they are not read here but when the dialog is first shown.
TScreeningDia::TScreeningDia(ScreeningValues& values, QWidget* parent)
    : QDialog(parent), values_(values), behaviour_(std::make_unique<Behaviour>())
{
    setObjectName("ScreeningDia");
    setWindowTitle("define, load & save screening settings");
    auto* column = new QVBoxLayout(this);

    auto* finding = new QGroupBox("Peak finding");
    finding->setObjectName("AdvGroupBox1");
    auto* f = new QFormLayout(finding);
    asePeakSchwelle = new QDoubleSpinBox;
    asePeakSchwelle->setObjectName("asePeakSchwelle");
    // The spin box clamps and rounds whatever is set later: a threshold of 0.04 from a file shows
    // as 0.1 and 2.34 as 2.3, and that shown value is what Apply and Save take.
    asePeakSchwelle->setRange(0.1, 99.5);
    asePeakSchwelle->setDecimals(1);
    asePeakSchwelle->setSingleStep(1);
    asePeakSchwelle->setValue(1.0);
    asePeakSchwelle->setSuffix(" %");
    asePeakSchwelle->setToolTip("lower limit for peak finding");
    f->addRow("Threshold:", asePeakSchwelle);
    ase_PeakProminenz = new QSpinBox;
    ase_PeakProminenz->setObjectName("ase_PeakProminenz");
    ase_PeakProminenz->setRange(1, 10);
    ase_PeakProminenz->setValue(3);
    ase_PeakProminenz->setToolTip("high prominence value = major peak");
    f->addRow("Prominence:", ase_PeakProminenz);
    aseNoiseFloor = new QSpinBox;
    aseNoiseFloor->setObjectName("aseNoiseFloor");
    aseNoiseFloor->setRange(10, 5000);
    aseNoiseFloor->setSingleStep(10);
    aseNoiseFloor->setValue(100);
    aseNoiseFloor->setSuffix(" counts");
    aseNoiseFloor->setToolTip("set max-min, for ruling out noise spectra");
    f->addRow("noise floor:", aseNoiseFloor);
    column->addWidget(finding);

    auto* display = new QGroupBox("Display of screening result");
    display->setObjectName("AdvGroupBox2");
    auto* d = new QGridLayout(display);
    d->addWidget(new QLabel("Desired Result (green)"), 0, 1);
    d->addWidget(new QLabel("Undesired Result (red)"), 0, 2);
    d->addWidget(new QLabel("Name:"), 1, 0);
    d->addWidget(new QLabel("Sound:"), 2, 0);
    const auto edit = [](const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        // This limits characters, not bytes; cut() enforces the byte limit when the text is read.
        e->setMaxLength(static_cast<int>(ScreeningTextLength));
        e->setPlaceholderText("--");
        return e;
    };
    aeDesiredName = edit("aeDesiredName");
    aeUndesiredName = edit("aeUndesiredName");
    d->addWidget(aeDesiredName, 1, 1);
    d->addWidget(aeUndesiredName, 1, 2);
    const auto sounds = [](const char* name) {
        auto* c = new QComboBox;
        c->setObjectName(name);
        c->setToolTip("choose a system sound");
        return c;
    };
    aocbDesiredSound = sounds("aocbDesiredSound");
    aocbUndesiredSound = sounds("aocbUndesiredSound");
    d->addWidget(aocbDesiredSound, 2, 1);
    d->addWidget(aocbUndesiredSound, 2, 2);
    auto* testDesired = new QPushButton("Test");
    testDesired->setObjectName("AdvGlowButton6");
    auto* testUndesired = new QPushButton("Test");
    testUndesired->setObjectName("AdvGlowButton1");
    connect(testDesired, &QPushButton::clicked, this, [this] { TestSound(true); });
    connect(testUndesired, &QPushButton::clicked, this, [this] { TestSound(false); });
    d->addWidget(testDesired, 3, 1);
    d->addWidget(testUndesired, 3, 2);
    aseResultRate = new QSpinBox;
    aseResultRate->setObjectName("aseResultRate");
    aseResultRate->setRange(50, 10000);
    aseResultRate->setSingleStep(10);
    aseResultRate->setValue(500);
    aseResultRate->setToolTip("increase, to keep your mind sane");
    d->addWidget(new QLabel("rate of showing screening results [msec]"), 4, 0, 1, 2);
    d->addWidget(aseResultRate, 4, 2);
    column->addWidget(display);

    asgScreeningPeaks = new platform::StringGrid("asgScreeningPeaks");
    // The grid gets a bare pointer; ownership stays with behaviour_.
    asgScreeningPeaks->setBehaviour(behaviour_.get());
    column->addWidget(asgScreeningPeaks, 1);
    connect(asgScreeningPeaks, &platform::StringGrid::cellEdited, this,
            [this](int col, int row) { cellEditEnded(col, row); });
    connect(asgScreeningPeaks, &platform::StringGrid::cellSelected, this,
            [this](int col, int) { asgScreeningPeaks->setSmartClipboard(col > 0); });

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    connect(button("ambApply", "Apply"), &QPushButton::clicked, this, [this] { ApplySettings(); });
    connect(button("ambLoadSettings", "Load Settings"), &QPushButton::clicked, this, [this] { LoadSettings(); });
    connect(button("ambSaveSettings", "Save Settings"), &QPushButton::clicked, this, [this] { SaveSettings(); });
    buttons->addStretch();
    // Close only rejects the dialog: edits made since the last Apply do not reach the program-wide
    // values.
    connect(button("ambClose", "Close"), &QPushButton::clicked, this, &QDialog::reject);
    column->addLayout(buttons);

    // Must come last, as it fills the combo boxes and the grid created above.
    FormCreate();
}

// Defined here because the unique_ptr member needs the complete Behaviour type to delete it, and
// the header only declares that type.
TScreeningDia::~TScreeningDia() = default;

// Fills the sound lists and lays out the criteria grid; no screening values are shown yet.
void TScreeningDia::FormCreate()
{
    // Both lists get the same entries in the same order. Entry 0 counts as silence for TestSound,
    // which plays only entries above it.
    for (const std::string& s : screeningSoundList()) {
        aocbDesiredSound->addItem(qs(s));
        aocbUndesiredSound->addItem(qs(s));
    }
    aocbDesiredSound->setCurrentIndex(0);
    // The undesired verdict starts on the second sound so that the two differ, or on the first if
    // the list has no second.
    aocbUndesiredSound->setCurrentIndex(aocbUndesiredSound->count() > 1 ? 1 : 0);

    platform::StringGrid& g = *asgScreeningPeaks;
    g.setColCount(8);
    g.setRowCount(FixedRows + CriteriaRows);
    g.setFixedRows(FixedRows);
    // Titles for the two header rows. An empty text marks a cell that one of the merges below
    // covers.
    const struct {
        const char* top;
        const char* second;
        int width;
    } cols[] = {{"Peak", "position", 55},         {"", "± tol.", 40},           {"FWHM", "min.", 40},
                {"", "max.", 40},                 {"indiv. thresh.", "", 50},   {"peak type", "", 50},
                {"result type", "", 45},          {"user hint", "", 75}};
    for (int c = 0; c < 8; ++c) {
        g.setCell(c, 0, cols[c].top);
        g.setCell(c, 1, cols[c].second);
        g.setColWidth(c, cols[c].width + 20); // room for the editors' buttons
    }
    // "Peak" spans columns 0 and 1 and "FWHM" columns 2 and 3 in the top row, leaving their second
    // row for the subtitles; columns 4 to 7 have one title across both header rows.
    g.mergeCells(0, 0, 2, 1);
    g.mergeCells(2, 0, 2, 1);
    for (int c = 4; c < 8; ++c)
        g.mergeCells(c, 0, 1, 2);
}

void TScreeningDia::showEvent(QShowEvent* event)
{
    // Only the first show loads the program-wide values. Hiding and showing the same dialog again
    // keeps what the user had entered.
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
    QDialog::showEvent(event);
}

// Writes one criterion into a grid row. A null file means the criterion comes from the
// program-wide list, where all fields are valid; otherwise the file's version decides which cells
// are written.
void TScreeningDia::showRow(int row, const TScreeningPeak& k, const ScreeningFile* file)
{
    platform::StringGrid& g = *asgScreeningPeaks;
    // The grid starts with 2 + 10 = 12 rows, so an eleventh criterion goes to row 12 and the count
    // grows to 13.
    if (row >= g.rowCount())
        g.setRowCount(row + 1); // a file with more criteria than the grid has rows
    // 80 is the lowest version that passes both checks below. A file of version 64 would show its
    // peak type but leave the individual threshold and the hint alone.
    const double version = file ? file->version : 80.0;
    g.setCell(0, row, number(k.Position));
    g.setCell(1, row, number(k.Tolerance));
    g.setCell(2, row, number(k.FHHM_min));
    g.setCell(3, row, number(k.FWHM_max));
    g.setCell(6, row, k.Desired ? "green" : "red");
    // A code outside 0 to 2 shows as an empty cell, which criteriaRows reads back as -1.
    if (version >= 64)
        g.setCell(5, row, k.peaktype >= 0 && k.peaktype <= 2 ? PeakTypeTexts[k.peaktype] : QString());
    if (version >= 80) {
        // Zero and negative thresholds mean that none is set and show as empty; criteriaRows turns
        // the empty cell into -1.
        g.setCell(4, row, k.indiv_threshold > 0 ? number(k.indiv_threshold) : QString());
        g.setCell(7, row, qs(k.Text));
    }
}

void TScreeningDia::FormActivate()
{
    // The spin boxes limit these values to their ranges, so a control can show something other
    // than the stored number until Apply writes it back.
    asePeakSchwelle->setValue(values_.ScreeningThreshold);
    ase_PeakProminenz->setValue(values_.ScreeningProminence);
    aseNoiseFloor->setValue(values_.ScreeningNoiseFloor);
    aseResultRate->setValue(values_.ScreeningResultRate);
    aeDesiredName->setText(qs(values_.ScreeningDesiredName));
    aeUndesiredName->setText(qs(values_.ScreeningUndesiredName));
    aocbDesiredSound->setCurrentIndex(aocbDesiredSound->findText(qs(values_.ScreeningDesiredSound)));
    aocbUndesiredSound->setCurrentIndex(aocbUndesiredSound->findText(qs(values_.ScreeningUndesiredSound)));
    for (std::size_t i = 0; i < values_.ScreeningPeakList.size(); ++i)
        showRow(FixedRows + static_cast<int>(i), values_.ScreeningPeakList[i], nullptr);
}

// Treats a typed zero as "not set" by emptying the cell. For the position this makes the whole row
// count as unused.
void TScreeningDia::cellEditEnded(int col, int row)
{
    platform::StringGrid& g = *asgScreeningPeaks;
    const QString t = g.cell(col, row).trimmed();
    // The threshold column also accepts a zero with one decimal, written with a comma or with the
    // program's own decimal separator, such as "0.0".
    const QString zeroZero = QString("0") + QChar(numberSettings().DecimalSeparator) + "0";
    if (t == "0" || (col == 4 && (t == "0,0" || t == zeroZero)))
        g.setCell(col, row, QString());
}

// Reads the grid into one entry per row, including unused rows, so that entry i belongs to grid
// row FixedRows + i; ApplySettings depends on this. Numbers are checked even in rows without a
// position, and the first bad cell ends the reading.
std::optional<std::vector<TScreeningPeak>> TScreeningDia::criteriaRows()
{
    const platform::StringGrid& g = *asgScreeningPeaks;
    static const char* const names[] = {"position", "± tol.", "FWHM min.", "FWHM max.", "indiv. thresh."};
    std::vector<TScreeningPeak> rows;
    for (int r = FixedRows; r < g.rowCount(); ++r) {
        // Empty cells keep these defaults: 0 for the first four columns, -1 for no individual
        // threshold.
        double v[5] = {0, 0, 0, 0, -1.0};
        for (int c = 0; c < 5; ++c) {
            const QString text = g.cell(c, r).trimmed();
            if (text.isEmpty())
                continue;
            const std::optional<double> x = tryStrToFloat(ss(text));
            if (!x) {
                // Criteria are numbered from 1 for the user: grid row 2 is criterion 1.
                prompts().showError("Criterion " + std::to_string(r - FixedRows + 1) + ", " + names[c] + ": \"" +
                                    ss(text) + "\" is not a number");
                return std::nullopt;
            }
            v[c] = *x;
        }
        TScreeningPeak k;
        // Without a position the other cells of the row are ignored and a default entry is stored
        // in its place.
        if (!g.cell(0, r).trimmed().isEmpty()) {
            k.Position = v[0];
            k.Tolerance = v[1];
            k.FHHM_min = v[2];
            k.FWHM_max = v[3];
            k.indiv_threshold = v[4];
            k.peaktype = static_cast<int>(PeakTypeTexts.indexOf(g.cell(5, r))); // -1 when empty
            // A row without a result type counts for the undesired side.
            k.Desired = g.cell(6, r) == "green";
            k.Text = ss(g.cell(7, r));
        }
        rows.push_back(std::move(k));
    }
    return rows;
}

bool TScreeningDia::ApplySettings()
{
    // Every cell is read before anything changes.
    const std::optional<std::vector<TScreeningPeak>> rows = criteriaRows();
    // criteriaRows has already told the user which cell is wrong.
    if (!rows)
        return false;
    values_.ScreeningThreshold = asePeakSchwelle->value();
    values_.ScreeningProminence = ase_PeakProminenz->value();
    values_.ScreeningNoiseFloor = aseNoiseFloor->value();
    values_.ScreeningResultRate = aseResultRate->value();
    values_.ScreeningDesiredName = cut(aeDesiredName->text());
    values_.ScreeningUndesiredName = cut(aeUndesiredName->text());
    // A sound name that is not listed (read from a file) is kept as it was read.
    const auto sound = [](const QComboBox* c) { return cut(c->currentIndex() >= 0 ? c->currentText() : c->placeholderText()); };
    values_.ScreeningDesiredSound = sound(aocbDesiredSound);
    values_.ScreeningUndesiredSound = sound(aocbUndesiredSound);
    values_.ScreeningPeakList.clear();
    const platform::StringGrid& g = *asgScreeningPeaks;
    // Unused rows are dropped here, so the list can be shorter than the grid: criteria in grid
    // rows 2 and 4 become entries 0 and 1. The test looks at the cell's text, as criteriaRows
    // does.
    for (std::size_t i = 0; i < rows->size(); ++i)
        if (!g.cell(0, FixedRows + static_cast<int>(i)).trimmed().isEmpty())
            values_.ScreeningPeakList.push_back((*rows)[i]);
    return true;
}

// Copies into the controls whatever the file supplied. A value that was not read leaves its
// control unchanged, which also makes this usable for a partly read file.
void TScreeningDia::showFile(const ScreeningFile& file)
{
    if (file.threshold)
        asePeakSchwelle->setValue(*file.threshold);
    if (file.prominence)
        ase_PeakProminenz->setValue(*file.prominence);
    if (file.noiseFloor)
        aseNoiseFloor->setValue(*file.noiseFloor);
    if (file.resultRate)
        aseResultRate->setValue(*file.resultRate);
    if (file.desiredName)
        aeDesiredName->setText(qs(*file.desiredName));
    if (file.undesiredName)
        aeUndesiredName->setText(qs(*file.undesiredName));
    const auto sound = [](QComboBox* c, const std::optional<std::string>& name) {
        if (!name)
            return;
        // An unknown name gives index -1, so nothing is selected and the name is kept as
        // placeholder text for saving and applying. The index must be set first, since the next
        // line tests it.
        c->setCurrentIndex(c->findText(qs(*name)));
        c->setPlaceholderText(c->currentIndex() < 0 ? qs(*name) : QString());
    };
    sound(aocbDesiredSound, file.desiredSound);
    sound(aocbUndesiredSound, file.undesiredSound);
    // If the criteria were not reached, the grid keeps its present rows instead of being emptied.
    if (!file.rowsRead)
        return;
    platform::StringGrid& g = *asgScreeningPeaks;
    g.beginUpdate();
    // Clearing first matters because showRow leaves some cells unwritten for older file versions,
    // and old texts would remain there.
    g.clearRows(FixedRows);
    for (std::size_t i = 0; i < file.rows.size(); ++i)
        if (file.rows[i].Position > 0)
            showRow(FixedRows + static_cast<int>(i), file.rows[i], &file);
    g.endUpdate();
}

void TScreeningDia::LoadSettingsFromFile(const std::string& fileName)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(fileName);
    ByteReader in(bytes);
    // Declared outside the try block so that the handler can still show what was read before the
    // error.
    ScreeningFile file;
    try {
        if (!ReadScreeningSettings(in, file))
            return; // not a screening settings file
    } catch (const Error& e) {
        // The values read so far are shown before the error is passed on with the file name in
        // front.
        showFile(file);
        throw ReadError(fileName + ": " + e.what());
    }
    showFile(file);
    // Reached only after a complete read, so a damaged or foreign file is not proposed in the next
    // dialog.
    fileName_ = fileName;
}

namespace {

FileDialogQuery settingsQuery(const char* name, const std::string& folder, const std::string& current)
{
    FileDialogQuery q;
    q.objectName = name;
    q.folder = folder;
    // The name is proposed without folder and extension: "a/run.tqss" gives "run", and no earlier
    // file gives an empty name.
    q.fileName = std::filesystem::path(current).stem().string();
    q.filter = editionConstants().ProductName + " screening settings (*.tqss)";
    return q;
}

std::string settingsFolder()
{
    const CoreSettings& c = coreSettings();
    // Until a settings file has been chosen for loading or saving, the general settings folder is
    // the starting point.
    return c.AcqSettingsFolder.empty() ? c.SettingsFolder : c.AcqSettingsFolder;
}

} // namespace

void TScreeningDia::LoadSettings()
{
    const std::vector<std::string> chosen =
        prompts().askOpenFileNames(settingsQuery("OpenDialog", settingsFolder(), fileName_)).fileNames;
    // An empty list means the dialog was cancelled.
    if (chosen.empty())
        return;
    // The folder is remembered before reading, so it stays even if the file cannot be loaded.
    coreSettings().AcqSettingsFolder = folderOf(chosen.front());
    BusyCursor busy;
    try {
        LoadSettingsFromFile(chosen.front());
    } catch (const Error& e) {
        // Ends the busy cursor before the message box waits for the user.
        busy.done();
        prompts().showError(e.what());
    }
}

// Saves what the controls show, whether or not it has been applied.
void TScreeningDia::SaveSettings()
{
    const std::vector<std::string> chosen =
        prompts().askSaveFileName(settingsQuery("SaveDialog", options().Speicherordner, fileName_)).fileNames;
    if (chosen.empty())
        return;
    coreSettings().AcqSettingsFolder = folderOf(chosen.front());
    // Everything after the last dot is replaced: "run.txt" and "run.v2" both become "run.tqss".
    std::string fileName = std::filesystem::path(chosen.front()).replace_extension(".tqss").string();
    // The dialog asked about the name the user typed; a different forced name is asked about here.
    if (fileName != chosen.front() && fileExists(fileName) &&
        !prompts().askYesNo(std::filesystem::path(fileName).filename().string() +
                                " already exists.\r\nDo you want to replace it?",
                            false))
        return;
    // Read before the file is opened for writing, so a bad number leaves an existing file as it
    // was.
    const std::optional<std::vector<TScreeningPeak>> rows = criteriaRows();
    if (!rows)
        return;
    ScreeningFile file;
    file.threshold = asePeakSchwelle->value();
    file.prominence = ase_PeakProminenz->value();
    file.noiseFloor = aseNoiseFloor->value();
    file.resultRate = aseResultRate->value();
    file.desiredName = cut(aeDesiredName->text());
    file.undesiredName = cut(aeUndesiredName->text());
    const auto sound = [](const QComboBox* c) { return cut(c->currentIndex() >= 0 ? c->currentText() : c->placeholderText()); };
    file.desiredSound = sound(aocbDesiredSound);
    file.undesiredSound = sound(aocbUndesiredSound);
    // Unlike ApplySettings, this keeps the unused rows, so the file preserves the grid's layout.
    file.rows = *rows;
    BusyCursor busy;
    try {
        writeFileAtomically(fileName, WriteScreeningSettings(file));
        // Set only after the write succeeded; an error skips it and keeps the earlier name.
        fileName_ = fileName;
    } catch (const Error& e) {
        busy.done();
        prompts().showError(e.what());
    }
}

void TScreeningDia::TestSound(bool desired)
{
    const QComboBox* list = desired ? aocbDesiredSound : aocbUndesiredSound;
    // Plays nothing for entry 0 or for index -1, which is the state of a sound name that is not in
    // the list.
    if (list->currentIndex() > 0)
        playScreeningSound(ss(list->currentText()));
}

} // namespace ardeno
