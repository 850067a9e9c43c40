/*
 * Lets the user inspect and edit one spectrum of a view at a time: its line style, measurement
 * data, information sheet and log. The selector mirrors listed_, and Spektrum points into records
 * that the view owns, so handlers call checkList() first to drop a record that has gone. Line
 * style and colour changes go to the record and chart at once, while text fields and log wait for
 * commitFields() and commitLog(), which run when another entry is selected or the dialog closes.
 * The shown spectrum is drawn with a wider pen, which normalPen() takes back.
 */
#include "view/SpectraPropertiesDialog.h"

#include "view/ColorPaletteDialog.h"
#include "view/SpectraFrame.h"

#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "platform/Colors.h"
#include "platform/chart/Chart.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace ardeno {

using platform::chart::LineSeries;

namespace {

// Holds the one registered non-modal dialog. As a QPointer it turns null by itself when the dialog
// is deleted, so openInstance() does not return a dangling pointer.
QPointer<TSpectraProperties>& nonModalInstance()
{
    static QPointer<TSpectraProperties> dia;
    return dia;
}

constexpr const char* Caption = "spectrum properties";
constexpr const char* FlipCaption = "spectrum properties (only current spectra)";

// Accepts both slash kinds: "C:\data\a.spc" gives "a.spc", and a path without a separator is
// returned whole.
std::string fileNamePart(const std::string& path)
{
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Keeps the trailing separator, so folderPart plus fileNamePart gives the full path again; a bare
// file name has an empty folder part.
std::string folderPart(const std::string& path)
{
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string fixed(double v, int decimals)
{
    return formatF(v, 15, decimals);
}

// The text after the first "= " of the first line (all but the last) that holds key.
const std::string* logLineWith(const std::vector<std::string>& log, std::string_view key)
{
    // The bound is written as i + 1 < size() because size() - 1 would wrap to a huge unsigned
    // value for an empty log.
    for (std::size_t i = 0; i + 1 < log.size(); ++i)
        if (log[i].find(key) != std::string::npos)
            return &log[i];
    return nullptr;
}

// "averages = 10" gives "10"; a line without "= " gives an empty string.
std::string afterEquals(const std::string& line)
{
    const auto at = line.find("= ");
    return at == std::string::npos ? std::string() : line.substr(at + 2);
}

// A number field: empty or invalid text reads as 0.
double fieldValue(const QLineEdit* e)
{
    return tryStrToFloat(e->text().trimmed().toStdString()).value_or(0.0);
}

// The records the selector lists: every spectrum, or the flip window's.
std::vector<const Spek_Type*> listedRecords(const TFrameSpectra* view)
{
    std::vector<const Spek_Type*> list;
    if (!view)
        return list;
    const int n = static_cast<int>(view->Spektren.size());
    int first = 0, last = n - 1;
    // FlipStart and FlipEnd count from 1 and are both included: 3 and 5 with ten spectra list
    // indices 2 to 4. The end is cut to the last spectrum, and a start beyond it leaves the list
    // empty.
    if (view->Flipping && view->FlipStart >= 1) {
        first = view->FlipStart - 1;
        last = std::min(view->FlipEnd - 1, n - 1);
    }
    for (int k = first; k <= last; ++k)
        list.push_back(view->Spektren[static_cast<std::size_t>(k)].get());
    return list;
}

// Takes the index of the line type box, not a stored PenStyle value; an index other than 1 or 2
// draws solid.
Qt::PenStyle penStyleOfType(int type)
{
    return type == 1 ? Qt::DashLine : type == 2 ? Qt::DotLine : Qt::SolidLine;
}

} // namespace

// Builds the sheet line by line from the record alone, without touching it. Some missing values
// are shown as "--", while others drop their line, so the number of lines varies and callers
// cannot rely on fixed positions.
std::vector<std::string> spectrumInformationLines(const Spek_Type& s)
{
    std::vector<std::string> l;
    const std::string file = s.DateiName.str();
    l.push_back("filename:\t" + fileNamePart(file));
    l.push_back("filepath:\t" + folderPart(file));
    l.push_back(s.Datum.str().empty() ? std::string("Date:\t\t--") : "date:\t\t" + s.Datum.str());
    l.push_back("description:\t" + s.Text1.str());
    l.push_back(s.Text2.str().empty() ? std::string("Comment1:\t--") : "comment1:\t" + s.Text2.str());
    l.push_back(s.Text3.str().empty() ? std::string("Comment2:\t--") : "comment2:\t" + s.Text3.str());
    l.push_back("spectrum type:\t" + (s.Text4.str().empty() ? std::string("--") : s.Text4.str()));
    static constexpr std::array<const char*, 11> methods = {"UV-VIS", "NIR",  "FTIR",       "Raman", "Fluorescence",
                                                           "LIBS",   "CD",   "Irradiance", "Scope", "XRF",
                                                           "Terahertz"};
    // -1 stands for no method and is shown as "--". A value outside both -1 and the table adds no
    // line, which also keeps the array index in range.
    if (s.Methode == -1)
        l.push_back("Method\t--");
    else if (s.Methode >= 0 && s.Methode <= 10)
        l.push_back(std::string("method:\t") + methods[static_cast<std::size_t>(s.Methode)]);
    l.push_back(std::string(55, '-'));
    if (!s.Loesungsmittel.str().empty())
        l.push_back("solvent:\t\t" + s.Loesungsmittel.str());
    if (s.Methode != method::Raman && s.Methode != method::Libs && s.Methode != method::Scope &&
        s.Methode != method::Xrf)
        l.push_back("absorption path length:\t" + FloatToStr(s.Schichtdicke) + " cm");
    if (s.Konzentration > 0)
        l.push_back("concentration:\t" + FloatToStr(s.Konzentration) + " mol/l");
    if (s.Wellenlaenge > 0) {
        if (s.Methode == method::Raman)
            l.push_back("laser wavelength:\t" + fixed(s.Wellenlaenge, 4) + " nm");
        else
            l.push_back("wavelength:\t" + fixed(s.Wellenlaenge, 2) + " nm");
    }
    if (s.Temperatur > 0)
        l.push_back("temperature:\t" + FloatToStr(s.Temperatur) + " K");
    // Here 0 is a real value, so the test is against -1, unlike concentration and temperature,
    // where 0 means not given.
    if (s.Zeit > -1)
        l.push_back("time stamp:\t" + formatG(s.Zeit, 5) + " seconds");
    if (s.BelichtungsZeit > -1)
        l.push_back("exposure time:\t" + formatG(s.BelichtungsZeit, 5) + " msec");
    if (s.LogText.size() > 2) {
        if (const std::string* line = logLineWith(s.LogText, "averages = "))
            l.push_back("averages:\t" + afterEquals(*line));
        if (coreSettings().EditionVariant == edition::Kwp)
            if (const std::string* line = logLineWith(s.LogText, "laser optical power [mW] = "))
                l.push_back("laser power [mW]:\t" + afterEquals(*line));
    }
    if (s.xPosition != -1)
        l.push_back("x position:\t" + FloatToStr(s.xPosition));
    if (s.yPosition != -1)
        l.push_back("y position:\t" + FloatToStr(s.yPosition));
    if (s.zPosition != -1)
        l.push_back("z position:\t" + FloatToStr(s.zPosition));
    static constexpr std::array<const char*, 8> xTypes = {
        "wavelength [nm]",    "wavenumbers [1/cm]", "Electron Volts",  "wavelength [µm]",
        "Raman Shift [1/cm]", "kilo-ElectronVolts", "Frequency [THz]", "Pixel"};
    // The axis codes start at 1 and the table at 0, so code 1 reads entry 0. The order of the
    // texts must follow the codes; the y axis table below works the same way.
    if (s.xachse >= 1 && s.xachse <= 8)
        l.push_back(std::string("x axis type:\t") + xTypes[static_cast<std::size_t>(s.xachse - 1)]);
    static constexpr std::array<const char*, 13> yTypes = {"transmittance",
                                                          "absorbance",
                                                          "extiction coefficient(epsilon)",
                                                          "log(extinction coefficient)",
                                                          "intensity/ counts/ a. u.",
                                                          "reflectance",
                                                          "log(1/R)",
                                                          "Kubelka-Munk units (K/S)",
                                                          "counts",
                                                          "counts/sec",
                                                          "arbitr. units",
                                                          "transmittance (%)",
                                                          "reflectance (%)"};
    if (s.yachse >= 1 && s.yachse <= 13)
        l.push_back(std::string("y axis type:\t") + yTypes[static_cast<std::size_t>(s.yachse - 1)]);
    // The last point lies one step less than the point count from the start: 1201 points from 200
    // in steps of 0.5 end at 200 + 1200 * 0.5 = 800.
    const double start = s.StartX, end = s.StartX + (s.AnzahlWerte - 1) * s.dX, step = s.dX;
    const auto range = [&](const char* startLabel, const char* endLabel, const std::string& unit) {
        l.push_back(std::string(startLabel) + fixed(start, 2) + unit);
        l.push_back(std::string(endLabel) + fixed(end, 2) + unit);
        l.push_back("step width:\t" + fixed(step, 4) + unit);
    };
    // Only the labels and the unit depend on the axis; the numbers are printed as stored, without
    // conversion. An axis code not named here gets no start, end or step lines.
    switch (s.xachse) {
    case xunit::Pixel: range("start pixel:\t", "end pixel:\t", ""); break;
    case xunit::Nanometer: range("start wavelength:\t", "end wavelength:\t", " nm"); break;
    case xunit::Micrometer: range("start wavelength:\t", "end wavelength:\t", " µm"); break;
    case xunit::Wavenumber:
    case xunit::RamanShift: range("start wavenumber:\t", "end wavenumber:\t", " cm^-1"); break;
    case xunit::ElectronVolt: range("start value:\t", "end value:\t", " eV"); break;
    case xunit::KiloElectronVolt: range("start value:\t", "end value:\t", " keV"); break;
    case xunit::TeraHertz: range("start value:\t", "end value:\t", " THz"); break;
    default: break;
    }
    l.push_back("data points\t" + std::to_string(s.AnzahlWerte));
    return l;
}

// Builds the pages first, then fills the selector, then connects the signals, and last shows the
// first entry. The order matters at the end: listed_ must be filled before its front is taken, and
// Spektrum must be set before highlight() and UpdateUIEntries() use it.
TSpectraProperties::TSpectraProperties(TFrameSpectra& view, QWidget* parent) : QDialog(parent), view_(&view)
{
    setObjectName("SpectraProperties");
    setWindowTitle(Caption);
    auto* column = new QVBoxLayout(this);
    aocbSpectra_List = new QComboBox(this);
    aocbSpectra_List->setObjectName("aocbSpectra_List");
    aocbSpectra_List->setToolTip("Select Spectrum");
    column->addWidget(aocbSpectra_List);
    pager = new QTabWidget(this);
    pager->setObjectName("pager");
    column->addWidget(pager, 1);

    const auto pushButton = [](const char* name, const char* text, QWidget* parentWidget) {
        auto* b = new QPushButton(text, parentWidget);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line
        // edit would then press one of them.
        b->setAutoDefault(false);
        return b;
    };
    const auto edit = [](const char* name, QWidget* parentWidget) {
        auto* e = new QLineEdit(parentWidget);
        e->setObjectName(name);
        return e;
    };

    // Display.
    auto* display = new QWidget(pager);
    auto* displayForm = new QFormLayout(display);
    aocsSpectrum_Color = new QToolButton(display);
    aocsSpectrum_Color->setObjectName("aocsSpectrum_Color");
    aocsSpectrum_Color->setText("Color");
    aocsSpectrum_Color->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    displayForm->addRow("Line Colour: ", aocsSpectrum_Color);
    aosSpectrum_LineWidth = new QComboBox(display);
    aosSpectrum_LineWidth->setObjectName("aosSpectrum_LineWidth");
    aosSpectrum_LineWidth->addItems({"normal", "+1", "+2", "+3", "+4", "+5", "+6"});
    displayForm->addRow("Line Width: ", aosSpectrum_LineWidth);
    aosSpectrum_LineType = new QComboBox(display);
    aosSpectrum_LineType->setObjectName("aosSpectrum_LineType");
    aosSpectrum_LineType->addItems({"solid", "dashed", "dotted"});
    displayForm->addRow("Line Type: ", aosSpectrum_LineType);
    btnSetAll = pushButton("btnSetAll", "Set all", display);
    displayForm->addRow(QString(), btnSetAll);
    pager->addTab(display, "Display");

    // Data.
    auto* data = new QWidget(pager);
    auto* dataColumn = new QVBoxLayout(data);
    // Created without a parent; addLayout() below hands it to the column, which then owns it. The
    // legend row is taken over by the form in the same way.
    auto* dataForm = new QFormLayout;
    aeSpectrum_Wavelength = edit("aeSpectrum_Wavelength", data);
    dataForm->addRow("Wavelength (nm):", aeSpectrum_Wavelength);
    aeSpectrum_Temp = edit("aeSpectrum_Temp", data);
    dataForm->addRow("Temperature (K):", aeSpectrum_Temp);
    aeSpectrum_Conc = edit("aeSpectrum_Conc", data);
    dataForm->addRow("Concentration (mol/l): ", aeSpectrum_Conc);
    aeSpectrum_PathLength = edit("aeSpectrum_PathLength", data);
    dataForm->addRow("Path Length (cm):", aeSpectrum_PathLength);
    aeSpectrumLegende = edit("aeSpectrumLegende", data);
    aeSpectrumLegende->setMaxLength(255);
    btnEditAll = pushButton("btnEditAll", "Edit all", data);
    auto* legendRow = new QHBoxLayout;
    legendRow->addWidget(aeSpectrumLegende, 1);
    legendRow->addWidget(btnEditAll);
    dataForm->addRow("Legend:", legendRow);
    dataColumn->addLayout(dataForm);
    auto* calc = new QGroupBox("Calculate concentration", data);
    calc->setObjectName("gbCalculate");
    auto* calcForm = new QFormLayout(calc);
    aeMolWeight = edit("aeMolWeight", calc);
    calcForm->addRow("Molecular Weight (D):", aeMolWeight);
    aeSampleWeight = edit("aeSampleWeight", calc);
    calcForm->addRow("Sample Weight (mg)", aeSampleWeight);
    aeSolventVolume = edit("aeSolventVolume", calc);
    calcForm->addRow("Solvent volume (ml):", aeSolventVolume);
    btnCalculate = pushButton("btnCalculate", "calculate", calc);
    calcForm->addRow(QString(), btnCalculate);
    dataColumn->addWidget(calc);
    dataColumn->addStretch(1);
    pager->addTab(data, "Data");

    // Information and log.
    const QFont memoFont("Tahoma", 8);
    amSpec_Information = new QPlainTextEdit(pager);
    amSpec_Information->setObjectName("amSpec_Information");
    amSpec_Information->setReadOnly(true);
    amSpec_Information->setFont(memoFont);
    pager->addTab(amSpec_Information, "Information");
    amSpec_LogText = new QPlainTextEdit(pager);
    amSpec_LogText->setObjectName("amSpec_LogText");
    amSpec_LogText->setFont(memoFont);
    pager->addTab(amSpec_LogText, "Log Text");

    btnClose = pushButton("btnClose", "Close", this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    column->addLayout(bottom);

    // Creation state.
    for (QLineEdit* e : {aeMolWeight, aeSampleWeight, aeSolventVolume})
        e->setText("0");
    MemoChanged = false;
    amSpec_Information->clear();
    fillSelector();
    SpektrumNummer = 0;

    // activated comes only from a choice by the user, so the setCurrentIndex() calls elsewhere in
    // this class do not lead back into SelectEntry(). The width and type boxes rely on the same
    // rule when UpdateUIEntries() sets them.
    connect(aocbSpectra_List, &QComboBox::activated, this, [this](int entry) { SelectEntry(entry); });
    connect(aocsSpectrum_Color, &QToolButton::clicked, this, [this] {
        // The query starts from the colour now on the button; an empty result leaves everything as
        // it was.
        if (const std::optional<TColor> c = colorQuery()(colour_))
            ChooseColor(*c);
    });
    connect(btnSetAll, &QPushButton::clicked, this, [this] { SetAllColors(); });
    connect(aosSpectrum_LineWidth, &QComboBox::activated, this, [this](int w) {
        // The timer looks at the list only every 250 ms, so the record may have gone since its
        // last run; this call clears or replaces Spektrum before it is written to.
        checkList();
        if (!Spektrum || w < 0)
            return;
        // The stored width starts at 1 for "normal". Choosing "+2" is index 2 and stores 3; with a
        // GlobalLineWidth of 1 the pen becomes 4, and a series drawn with points gets pointer size
        // 4.
        Spektrum->Liniendicke = w + 1;
        if (LineSeries* s = CurrentSeries()) {
            // One wider than normal while the dialog shows the spectrum.
            s->penWidth = Spektrum->Liniendicke + (view_ ? view_->GlobalLineWidth : 1);
            if (s->style != LineSeries::Style::Lines)
                s->pointer.horizSize = s->pointer.vertSize = 2 + w;
            view_->SpectraChart->changed();
        }
    });
    connect(aosSpectrum_LineType, &QComboBox::activated, this, [this](int type) {
        checkList();
        if (!Spektrum || type < 0)
            return;
        static constexpr PenStyle styles[] = {PenStyle::Solid, PenStyle::Dash, PenStyle::Dot};
        // The record keeps the PenStyle value and not the box index, so UpdateUIEntries() has to
        // map it back. The order of styles must match the entries of the box.
        Spektrum->LinienArt = static_cast<std::uint8_t>(styles[std::clamp(type, 0, 2)]);
        if (LineSeries* s = CurrentSeries()) {
            s->penStyle = penStyleOfType(type);
            // A pattern needs every point drawn.
            s->drawAllPoints = type != 0;
            view_->SpectraChart->changed();
        }
    });
    // textEdited fires for typing but not for setText(), so filling the field from a record does
    // not count as an edit. Calculate() has to set the flag itself.
    connect(aeSpectrum_Conc, &QLineEdit::textEdited, this, [this] { concEdited_ = true; });
    connect(btnCalculate, &QPushButton::clicked, this, [this] { Calculate(); });
    connect(btnEditAll, &QPushButton::clicked, this, [this] {
        // The fields go into the record first, so that the command starts from the legend as
        // typed; the list is compared again afterwards in case it has changed.
        commitFields();
        spectraViewHost().runCommand("ActionEditLegende");
        checkList();
    });
    connect(amSpec_Information, &QPlainTextEdit::textChanged, this, [this] { MemoChanged = true; });
    connect(btnClose, &QPushButton::clicked, this, [this] {
        normalPen();
        // accept() ends in done(), and closing() does the committing there.
        accept();
    });

    // The list of the view may change while a non-modal instance is open.
    watch_ = new QTimer(this);
    watch_->setInterval(250);
    connect(watch_, &QTimer::timeout, this, [this] { checkList(); });
    watch_->start();

    // Activation: the entry shown first.
    if (aocbSpectra_List->count() > 0) {
        aocbSpectra_List->setCurrentIndex(0);
        // listed_ holds const pointers because listing only reads; the records themselves are not
        // const in the view, so the cast is allowed.
        Spektrum = const_cast<SpekPointer>(listed_.front());
        highlight();
        UpdateUIEntries();
    }
    const int style = options().AppStyle;
    if (style == 9 || style == 12)
        setStyleSheet("QDialog, QWidget { background: #222222; color: #C0C0C0; }"
                      "QPlainTextEdit { background: #363636; color: #C0C0C0; }");
}

// Repeats the reset from closing() for a dialog that is deleted without done() having run. Pending
// edits are not written here.
TSpectraProperties::~TSpectraProperties()
{
    coreSettings().ShortcutsEnabled = true;
}

TSpectraProperties* TSpectraProperties::openInstance()
{
    return nonModalInstance().data();
}

// Only registers this dialog as the one openInstance() returns. A later call from another dialog
// replaces the entry, and closing() removes it.
void TSpectraProperties::makeNonModalInstance()
{
    nonModalInstance() = this;
}

// Rebuilds listed_ and the box together, since a box index is used directly as an index into
// listed_. Refilling loses the selected entry, so callers must set the current index again
// afterwards.
void TSpectraProperties::fillSelector()
{
    const QSignalBlocker block(aocbSpectra_List);
    aocbSpectra_List->clear();
    listed_ = listedRecords(view_);
    const TFrameSpectra* view = view_;
    setWindowTitle(view && view->Flipping && view->FlipStart >= 1 ? FlipCaption : Caption);
    for (const Spek_Type* s : listed_)
        aocbSpectra_List->addItem(QString::fromStdString(s->Text1.str()));
}

void TSpectraProperties::refreshLegends()
{
    checkList();
    // checkList() compares record pointers and does not notice a changed legend, so the box is
    // refilled here even when the list is the same.
    fillSelector();
    const auto it = std::find(listed_.begin(), listed_.end(), Spektrum);
    if (it == listed_.end())
        return;
    SpektrumNummer = static_cast<int>(it - listed_.begin());
    {
        const QSignalBlocker block(aocbSpectra_List);
        aocbSpectra_List->setCurrentIndex(SpektrumNummer);
    }
    // Only the legend is reloaded, so that typing still pending in the other fields is kept.
    aeSpectrumLegende->setText(QString::fromStdString(Spektrum->Text1.str()));
}

// Compares addresses and does not read through record, so it may be asked about a pointer whose
// spectrum has already been deleted.
bool TSpectraProperties::recordPresent(const Spek_Type* record) const
{
    const TFrameSpectra* view = view_;
    if (!view || !record)
        return false;
    return std::any_of(view->Spektren.begin(), view->Spektren.end(),
                       [record](const SpekPtr& s) { return s.get() == record; });
}

// Looks up the spectrum's place in the whole view, not in listed_, because seriesOfSpectrum()
// takes that index. Returns null without a view, without a selection or when the record has gone,
// so callers test the result.
LineSeries* TSpectraProperties::CurrentSeries() const
{
    const TFrameSpectra* view = view_;
    if (!view || !Spektrum)
        return nullptr;
    for (std::size_t k = 0; k < view->Spektren.size(); ++k)
        if (view->Spektren[k].get() == Spektrum)
            return view->SpectraChart->series(view->seriesOfSpectrum(static_cast<int>(k)));
    return nullptr;
}

// Brings listed_, the box and Spektrum back in line with the view, and returns at once when
// nothing changed. Handlers call it before they use Spektrum; it may leave Spektrum null or
// pointing to another record, so they must test it afterwards.
void TSpectraProperties::checkList()
{
    // The view's list as it is now against the one the selector shows.
    if (listedRecords(view_) == listed_)
        return;
    // Forgetting a deleted record also clears MemoChanged, so that its log text is not committed
    // to the record that takes its place.
    if (!recordPresent(Spektrum)) {
        Spektrum = nullptr;
        MemoChanged = false;
    }
    fillSelector();
    if (listed_.empty()) {
        Spektrum = nullptr;
        SpektrumNummer = 0;
        return;
    }
    // The record shown stays shown where it is still listed, else the entry at its place.
    const auto it = std::find(listed_.begin(), listed_.end(), Spektrum);
    if (it != listed_.end()) {
        SpektrumNummer = static_cast<int>(it - listed_.begin());
        aocbSpectra_List->setCurrentIndex(SpektrumNummer);
        return;
    }
    // With entry 4 shown and only three records left, the index is cut to 2, the new last entry.
    // The list is not empty here, so the upper bound is at least 0.
    SpektrumNummer = std::clamp(SpektrumNummer, 0, static_cast<int>(listed_.size()) - 1);
    aocbSpectra_List->setCurrentIndex(SpektrumNummer);
    Spektrum = const_cast<SpekPointer>(listed_[static_cast<std::size_t>(SpektrumNummer)]);
    highlight();
    UpdateUIEntries();
}

// colour_ is more than the button's look: the colour query, SetAllColors() and closing() all read
// it, so it must change together with the swatch.
void TSpectraProperties::setColourButton(TColor colour)
{
    colour_ = colour;
    QPixmap swatch(16, 16);
    swatch.fill(platform::toQColor(colour));
    aocsSpectrum_Color->setIcon(QIcon(swatch));
}

// Loads every field from the record and overwrites what was typed, so edits that should last must
// be committed before this runs.
void TSpectraProperties::UpdateUIEntries()
{
    if (!Spektrum)
        return;
    const Spek_Type& s = *Spektrum;
    setColourButton(s.Farbe);
    // Reverses the width box's mapping: a stored 3 selects index 2, "+2". Widths outside 1 to 7
    // show the nearest entry, and the record keeps its value.
    aosSpectrum_LineWidth->setCurrentIndex(std::clamp(s.Liniendicke - 1, 0, 6));
    const auto style = static_cast<PenStyle>(s.LinienArt);
    aosSpectrum_LineType->setCurrentIndex(style == PenStyle::Dash ? 1 : style == PenStyle::Dot ? 2 : 0);
    aeSpectrumLegende->setText(QString::fromStdString(s.Text1.str()));
    // A wavelength of practically zero counts as not given and leaves the field blank, as does a
    // temperature that is not above 0. commitFields() reads a blank field back as 0.
    aeSpectrum_Wavelength->setText(s.Wellenlaenge <= 1e-6 ? QString() : QString::fromStdString(FloatToStr(s.Wellenlaenge)));
    aeSpectrum_Temp->setText(s.Temperatur > 0 ? QString::fromStdString(FloatToStr(s.Temperatur)) : QString());
    aeSpectrum_Conc->setText(QString::fromStdString(formatG(s.Konzentration, 5)));
    // The field now shows the record's own value, so an edit flag left from typing or from
    // Calculate() no longer applies.
    concEdited_ = false;
    aeSpectrum_PathLength->setText(QString::fromStdString(FloatToStr(s.Schichtdicke)));

    QString sheet;
    for (const std::string& line : spectrumInformationLines(s)) {
        if (!sheet.isEmpty())
            sheet += '\n';
        sheet += QString::fromStdString(line);
    }
    amSpec_Information->setPlainText(sheet);
    // Puts the cursor at the top, so the sheet is shown from its first line.
    amSpec_Information->moveCursor(QTextCursor::Start);
    QString log;
    for (const std::string& line : s.LogText) {
        if (!log.isEmpty())
            log += '\n';
        log += QString::fromStdString(line);
    }
    amSpec_LogText->setPlainText(log);
    amSpec_LogText->moveCursor(QTextCursor::Start);
}

// Writes the log page back to the record and replaces LogText only if the lines differ. The flag
// is cleared before the record is looked up, so text belonging to a deleted record is not tried
// again later.
void TSpectraProperties::commitLog()
{
    if (!MemoChanged)
        return;
    MemoChanged = false;
    if (!recordPresent(Spektrum))
        return;
    std::vector<std::string> lines;
    const QString text = amSpec_LogText->toPlainText();
    // Splitting an empty text would give one empty line; the test makes an emptied page an empty
    // log instead.
    if (!text.isEmpty())
        for (const QString& line : text.split('\n'))
            lines.push_back(line.toStdString());
    if (lines != Spektrum->LogText)
        Spektrum->LogText = std::move(lines);
}

// Copies the typed fields into the record. It does nothing when the record has left the view, so
// it can be called with an outdated Spektrum.
void TSpectraProperties::commitFields()
{
    if (!recordPresent(Spektrum))
        return;
    Spek_Type& s = *Spektrum;
    const std::string legend = aeSpectrumLegende->text().toStdString();
    if (legend != s.Text1.str()) {
        s.Text1 = legend;
        const auto it = std::find(listed_.begin(), listed_.end(), Spektrum);
        if (it != listed_.end())
            aocbSpectra_List->setItemText(static_cast<int>(it - listed_.begin()), QString::fromStdString(s.Text1.str()));
        // UpdateChartLegende() takes the position in the whole view, which differs from the
        // selector entry while a flip window is shown, hence a second search.
        for (std::size_t k = 0; k < view_->Spektren.size(); ++k)
            if (view_->Spektren[k].get() == Spektrum)
                view_->UpdateChartLegende(static_cast<int>(k));
    }
    // The concentration field shows five digits: only an edit of it is a new value.
    if (concEdited_)
        s.Konzentration = fieldValue(aeSpectrum_Conc);
    concEdited_ = false;
    // These three are stored without an edit flag, so a blank or unreadable field sets the value
    // to 0.
    s.Schichtdicke = fieldValue(aeSpectrum_PathLength);
    s.Temperatur = fieldValue(aeSpectrum_Temp);
    s.Wellenlaenge = fieldValue(aeSpectrum_Wavelength);
}

// Gives the shown spectrum its usual width back before the selection moves on or the dialog
// closes. The presence test comes first because normalPenWidth() is handed the record itself.
void TSpectraProperties::normalPen()
{
    if (!recordPresent(Spektrum))
        return;
    if (LineSeries* s = CurrentSeries()) {
        s->penWidth = view_->normalPenWidth(*Spektrum);
        view_->SpectraChart->changed();
    }
}

// Widens only the pen in the chart; the stored Liniendicke stays as it is. A GlobalLineWidth of 1
// gives a pen of 3.
void TSpectraProperties::highlight()
{
    if (LineSeries* s = CurrentSeries()) {
        s->penWidth = view_->GlobalLineWidth + 2;
        view_->SpectraChart->changed();
    }
}

// Switches to another entry in a fixed order: the log, the fields and the pen of the old record
// are dealt with while Spektrum still points to it, and only then does Spektrum move to the new
// one. An entry outside the list is ignored.
void TSpectraProperties::SelectEntry(int entry)
{
    checkList();
    if (entry < 0 || entry >= static_cast<int>(listed_.size()))
        return;
    commitLog();
    const Spek_Type* next = listed_[static_cast<std::size_t>(entry)];
    if (next != Spektrum) {
        commitFields();
        normalPen();
    }
    SpektrumNummer = entry;
    if (aocbSpectra_List->currentIndex() != entry)
        aocbSpectra_List->setCurrentIndex(entry);
    Spektrum = const_cast<SpekPointer>(next);
    highlight();
    UpdateUIEntries();
}

void TSpectraProperties::SelectSpectrum(int speknummer)
{
    checkList();
    const TFrameSpectra* view = view_;
    if (!view)
        return;
    // speknummer counts from 0 over the whole view, the entry over the flip window: with FlipStart
    // 5, spectrum 6 is entry 2. A spectrum outside the window gives an index that SelectEntry()
    // rejects.
    const int entry = view->Flipping && view->FlipStart >= 1 ? speknummer - (view->FlipStart - 1) : speknummer;
    SelectEntry(entry);
}

void TSpectraProperties::ChooseColor(TColor colour)
{
    checkList();
    // The button takes the colour even when no spectrum is selected, so it is still there for
    // SetAllColors().
    setColourButton(colour);
    if (!Spektrum)
        return;
    Spektrum->Farbe = colour;
    if (LineSeries* s = CurrentSeries()) {
        s->color = platform::toQColor(colour);
        view_->SpectraChart->changed();
    }
}

void TSpectraProperties::SetAllColors()
{
    checkList();
    TFrameSpectra* view = view_;
    if (!view)
        return;
    // Runs over all spectra of the view, including those a flip window leaves out of the selector.
    // The record gets the colour even where there is no series to repaint.
    for (std::size_t k = 0; k < view->Spektren.size(); ++k) {
        view->Spektren[k]->Farbe = colour_;
        if (LineSeries* s = view->SpectraChart->series(view->seriesOfSpectrum(static_cast<int>(k))))
            s->color = platform::toQColor(colour_);
    }
    view->SpectraChart->changed();
}

// Fills the concentration field only; the record gets the value from the next commitFields().
// Unless all three inputs are above 0 the field stays as it is, which also rules out a division by
// zero.
void TSpectraProperties::Calculate()
{
    const double M = fieldValue(aeMolWeight), m = fieldValue(aeSampleWeight), V = fieldValue(aeSolventVolume);
    if (M > 0 && m > 0 && V > 0) {
        // Milligrams and millilitres are turned into grams and litres: 100 mg at 200 g/mol in 10
        // ml is 0.1 / 200 / 0.01 = 0.05 mol/l.
        aeSpectrum_Conc->setText(QString::fromStdString(formatG((m / 1000) / M / (V / 1000), 5)));
        concEdited_ = true;
    }
}

// Writes back what is pending and gives up the shared state, once only, however often done() is
// called. The timer stops first, and checkList() runs before the commits so that they meet a
// record that is still in the view.
void TSpectraProperties::closing()
{
    if (closed_)
        return;
    closed_ = true;
    watch_->stop();
    checkList();
    commitLog();
    commitFields();
    if (recordPresent(Spektrum)) {
        Spektrum->Farbe = colour_;
        if (LineSeries* s = CurrentSeries())
            s->color = platform::toQColor(colour_);
        normalPen();
    }
    coreSettings().ShortcutsEnabled = true;
    // A dialog that was not registered must leave another dialog's entry alone.
    if (nonModalInstance() == this)
        nonModalInstance() = nullptr;
}

// QDialog sends accept(), reject(), Escape and the closing of the window through here, so each of
// these ways out keeps the edits; result makes no difference to that.
void TSpectraProperties::done(int result)
{
    closing();
    QDialog::done(result);
}

} // namespace ardeno
