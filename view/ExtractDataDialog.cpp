/*
 * Fills a table with chosen properties of a view's spectra, one column per property and one row
 * per spectrum, and marks the centre of gravity on the chart. Ticking a box leads to
 * FillPropertyColumn, which takes the value from extractMeasuredValue or, for properties stored in
 * the record, from extractStoredText. The caption is the key throughout: it names the check box,
 * heads the column and selects the calculation. The grid keeps captions in row 0, units in row 1
 * and spectra from row 2 on, and a baseline spectrum gets no row.
 */
#include "view/ExtractDataDialog.h"

#include "core/CoreSettings.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Statistics.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartTools.h"
#include "view/SpectraFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

namespace ardeno {

namespace {

// These texts are compared literally in extractStoredText and FillPropertyColumn, so a caption
// changed here has to change there too.
const char* const SimpleProperties[] = {"legend text",        "creation date",      "x axis type",     "y axis type",
                                        "x axis first value", "x axis last value",  "x step width",    "spectral bandwidth",
                                        "exposure time",      "time stamp",         "concentration",   "(exc.) wavelength",
                                        "x position",         "y position",         "z position"};
// Handled by extractMeasuredValue under the same literal texts. A caption it does not know is
// looked up among the stored properties instead.
const char* const MeasuredProperties[] = {"average",       "std. dev.",   "minimum value",    "maximum value",
                                          "peak position", "peak FWHM",   "area under curve", "center of gravity"};

// The strongest peak's index and refined x: the lowest in the transmittance displays, else
// the highest; -1 without a peak.
int strongestPeak(const Spek_Type& s, const Achsdata& a, double lo, double hi, double* position)
{
    // Peaks are searched between lo and hi only. The position is written only when a peak is
    // found, so callers must check for -1 first.
    std::vector<int> peaks;
    FindPeaks(s, 0, 3, lo, hi, 10, peaks, a);
    if (peaks.empty())
        return -1;
    std::vector<double> refined;
    RefinePeaks(s, peaks, refined, a);
    // In these two displays a peak points downwards. Of peaks with y 0.3, 0.9 and 0.5 the one at
    // 0.3 wins here, in other displays the one at 0.9.
    const bool transmittance = a.YTyp == 1 || a.YTyp == 12;
    int best = 0;
    for (int k = 1; k < static_cast<int>(peaks.size()); ++k) {
        // With a position wanted, peaks are compared by the curve's y at their refined x,
        // otherwise by the y of their sample point.
        const double yk = position ? YWertAtX(s, a, refined[static_cast<std::size_t>(k)])
                                   : GetYWert(s, peaks[static_cast<std::size_t>(k)], a);
        const double yb = position ? YWertAtX(s, a, refined[static_cast<std::size_t>(best)])
                                   : GetYWert(s, peaks[static_cast<std::size_t>(best)], a);
        // The strict comparison keeps the earlier peak when two are equal.
        if (transmittance ? yk < yb : yk > yb)
            best = k;
    }
    if (position)
        *position = refined[static_cast<std::size_t>(best)];
    return peaks[static_cast<std::size_t>(best)];
}

} // namespace

// The displayed axis type decides, except for type 2, which several stored units share: there the
// record's own type picks the text, so displayY 2 with ownY 9 gives "Counts". An unknown
// combination gives an empty text, which the caller does not write.
std::string extractYUnitText(int displayY, int ownY)
{
    switch (displayY) {
    case 1: return "Transmittance 0-1";
    case 2:
        switch (ownY) {
        case 2: return "Absorbance";
        case 5: return "Intensity";
        case 7: return "log(1/R)";
        case 8: return "Kubelka-Munk";
        case 9: return "Counts";
        case 10: return "Counts/sec";
        case 11: return "Arbitr. Units";
        default: return "";
        }
    case 3: return "Epsilon mol/(l*cm)";
    case 4: return "log(Epsilon mol/(l*cm))";
    case 6: return "Reflectance 0-1";
    case 12: return "Transmittance 0-100%";
    case 13: return "Reflectance 0-100%";
    default: return "";
    }
}

// Reads the value as stored in the record, in the record's own units and not those of the
// displayed axis. An unknown caption gives an empty text.
std::string extractStoredText(const std::string& caption, const Spek_Type& s)
{
    if (caption == "legend text")
        return s.Text1.str();
    if (caption == "creation date")
        return s.Datum.str();
    if (caption == "time stamp")
        return formatG(s.Zeit, 5, 2);
    if (caption == "x axis type")
        return xTypeName(s.xachse);
    if (caption == "y axis type")
        return yTypeName(s.yachse);
    // The first letter of the caption picks the coordinate.
    if (caption == "x position" || caption == "y position" || caption == "z position")
        return formatG(caption[0] == 'x' ? s.xPosition : caption[0] == 'y' ? s.yPosition : s.zPosition, 15);
    // The last x is derived from the step: a start of 200 with 601 values and a step of 1 gives
    // 200 + 600 * 1 = 800.
    const std::pair<const char*, double> values[] = {{"x axis first value", s.StartX},
                                                     {"x axis last value", s.StartX + (s.AnzahlWerte - 1) * s.dX},
                                                     {"x step width", s.dX},
                                                     {"(exc.) wavelength", s.Wellenlaenge},
                                                     {"spectral bandwidth", s.Bandbreite},
                                                     {"exposure time", s.BelichtungsZeit},
                                                     {"concentration", s.Konzentration}};
    for (const auto& [name, value] : values)
        if (caption == name)
            return formatG(value, 5, 1);
    return {};
}

// An empty result means either that no peak was found or that the caption is not a measured
// property; FillPropertyColumn tells the two apart by the caption.
std::optional<double> extractMeasuredValue(const std::string& caption, const Spek_Type& s, const Achsdata& a,
                                           double lo, double hi, bool individualBaseline)
{
    if (caption == "peak position") {
        double position = 0;
        return strongestPeak(s, a, lo, hi, &position) < 0 ? std::nullopt : std::optional<double>(position);
    }
    if (caption == "peak FWHM") {
        const int index = strongestPeak(s, a, lo, hi, nullptr);
        return index < 0 ? std::nullopt : std::optional<double>(PeakFWHM(s, index, a));
    }
    if (caption == "average")
        return MeanYInPixelRange(s, a, lo, hi);
    if (caption == "std. dev.") {
        double mean = 0, sd = 0;
        RangeMeanStdDev(s, a, mean, sd, lo, hi);
        return sd;
    }
    if (caption == "minimum value" || caption == "maximum value") {
        double mn = 0, mx = 0;
        RangeMinMax(s, a, mn, mx, lo, hi);
        return caption == "minimum value" ? mn : mx;
    }
    if (caption == "area under curve") {
        double area = AreaUnderCurve(s, 200, a, lo, hi);
        // The bridged copy serves as this spectrum's own baseline. Its area over the same bounds
        // is subtracted, so 12.5 under the curve and 4.0 under the baseline give 8.5. The spectrum
        // itself stays unchanged.
        if (individualBaseline) {
            SpekPtr copy = CopySpek(s, true);
            BridgeRange(*copy, s, a, lo, hi);
            area -= AreaUnderCurve(*copy, 200, a, lo, hi);
        }
        return area;
    }
    if (caption == "center of gravity") {
        if (!individualBaseline)
            return CenterOfGravity(s, 200, a, lo, hi);
        // The baseline is built as for the area, but the centre has to be computed from the
        // difference of the two curves; subtracting two centres would not give it.
        SpekPtr copy = CopySpek(s, true);
        BridgeRange(*copy, s, a, lo, hi);
        return CenterOfGravityOfDifference(s, *copy, 200, a, lo, hi);
    }
    return std::nullopt;
}

// Adds the property boxes to the range dialog and connects them last, so that setting their first
// state fills nothing.
TExtractDataDia::TExtractDataDia(TFrameSpectra& view, QWidget* parent) : TRangeDialog(view, "integration type", parent)
{
    setObjectName("ExtractDataDia");
    setWindowTitle(extracttext::Caption);
    coreSettings().ExtractDataDiaActive = true;
    addCentreLine();
    sgResults->setDragDropMode(QAbstractItemView::NoDragDrop);
    auto* simple = new QGroupBox("simple spectrum properties", this);
    simple->setCheckable(false);
    auto* simpleGrid = new QGridLayout(simple);
    int k = 0;
    for (const char* caption : SimpleProperties) {
        auto* box = new QCheckBox(caption, simple);
        boxes_[caption] = box;
        // Three boxes to a row: the fifth caption has k = 4 and lands in row 1, column 1.
        simpleGrid->addWidget(box, k / 3, k % 3);
        ++k;
    }
    // No handler is connected yet, so this only ticks the box; setUpTable adds the matching column
    // itself.
    boxes_["legend text"]->setChecked(true);
    auto* measured = new QGroupBox("measured & calculated properties", this);
    auto* measuredGrid = new QGridLayout(measured);
    k = 0;
    for (const char* caption : MeasuredProperties) {
        auto* box = new QCheckBox(caption, measured);
        boxes_[caption] = box;
        measuredGrid->addWidget(box, k / 3, k % 3);
        ++k;
    }
    auto* valueAt = new QCheckBox(extracttext::ValueAt, measured);
    boxes_[extracttext::ValueAt] = valueAt;
    aeValueAt = new QDoubleSpinBox(measured);
    aeValueAt->setObjectName("aeValueAt");
    aeValueAt->setDecimals(4);
    aeValueAt->setRange(-DBL_MAX, DBL_MAX);
    aeValueAt->setSpecialValueText("--");
    // After eight boxes k is 8, and 8 / 3 + 1 = 3 is the first free row below them.
    measuredGrid->addWidget(valueAt, k / 3 + 1, 0);
    measuredGrid->addWidget(aeValueAt, k / 3 + 1, 1);
    aocbUseRange = new QCheckBox(extracttext::UseRange, this);
    aocbUseRange->setObjectName("aocbUseRange");
    aocbUseRange->setChecked(true);
    // Placed above the grid, below the list and the baseline kind.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // The positions depend on the order of these calls: index 4 already counts the two groups
    // inserted just before.
    layout->insertWidget(1, simple);
    layout->insertWidget(2, measured);
    layout->insertWidget(4, aocbUseRange);
    for (auto& [caption, box] : boxes_) {
        box->setObjectName(QString::fromStdString(caption));
        const std::string name = caption;
        connect(box, &QCheckBox::toggled, this, [this, name](bool on) {
            // The column comes first because rangeToolsUpdated reads the centre of gravity back
            // from its cell.
            FillPropertyColumn(name, on);
            UpdateRangeTools();
        });
    }
    // The switch changes the bounds of the measured values, so all shown columns are computed
    // again.
    connect(aocbUseRange, &QCheckBox::toggled, this, [this] { RefreshAllColumns(); });
    connect(aeValueAt, &QDoubleSpinBox::valueChanged, this, [this] {
        // Without this test, editing the position would add the column although its box is not
        // ticked.
        if (boxes_[extracttext::ValueAt]->isChecked())
            FillPropertyColumn(extracttext::ValueAt, true);
    });
}

TExtractDataDia::~TExtractDataDia() = default;

void TExtractDataDia::styled()
{
    // The dark styles give the table a light grey ground.
    if (isDarkStyle(options().AppStyle)) {
        QPalette pal = sgResults->palette();
        pal.setColor(QPalette::Base, QColor(0xA0, 0xA0, 0xA4));
        pal.setColor(QPalette::Text, Qt::black);
        sgResults->setPalette(pal);
    }
}

// Gives the shortcuts back that setUpTable switched off.
void TExtractDataDia::closing()
{
    coreSettings().ExtractDataDiaActive = false;
    coreSettings().ShortcutsEnabled = true;
}

// Gives null for an unknown caption and, unlike the index operator, adds no entry to the map.
QCheckBox* TExtractDataDia::property(const std::string& caption) const
{
    const auto it = boxes_.find(caption);
    return it == boxes_.end() ? nullptr : it->second;
}

// Starts the table afresh with the number column and the legend text.
void TExtractDataDia::setUpTable()
{
    coreSettings().ShortcutsEnabled = false;
    // A baseline spectrum is not counted: three spectra, one of them the baseline, give n = 2 and
    // four rows.
    const int n = view_ ? static_cast<int>(view_->Spektren.size()) - (baselineSpectrum() ? 1 : 0) : 0;
    // Shrinking to one column drops all property columns, so the legend text added below becomes
    // column 1.
    sgResults->setColumnCount(1);
    sgResults->setRowCount(n + 2);
    sgResults->setRowHeight(0, 16);
    sgResults->setColumnWidth(0, 20);
    setRow(0, {"#"});
    for (int i = 0; i < n; ++i)
        setRow(i + 2, {std::to_string(i + 1)});
    FillPropertyColumn("legend text", true);
    sgResults->setColumnWidth(1, 90);
}

// List entry 0 belongs to grid row 2, below the captions and units.
void TExtractDataDia::selectionChanged() { sgResults->selectRow(aocbSpectra_List->currentIndex() + 2); }

// Captions are ordinary cells of row 0, not table headers. A property that is not shown gives -1.
int TExtractDataDia::columnOf(const std::string& caption) const
{
    for (int c = 0; c < sgResults->columnCount(); ++c)
        if (const QTableWidgetItem* item = sgResults->item(0, c); item && item->text().toStdString() == caption)
            return c;
    return -1;
}

// A cell that was never filled has no item and reads as an empty text.
std::string TExtractDataDia::cell(int row, int column) const
{
    const QTableWidgetItem* item = sgResults->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

void TExtractDataDia::RemovePropertyColumn(const std::string& caption)
{
    const int c = columnOf(caption);
    // Leaves the table alone for a missing column (-1) and protects the number column 0.
    if (c > 0)
        sgResults->removeColumn(c);
}

// Shows or hides one property. A column already present is refilled in place and a new one goes to
// the right end, so the columns keep the order in which they were ticked.
void TExtractDataDia::FillPropertyColumn(const std::string& caption, bool show)
{
    if (!show) {
        RemovePropertyColumn(caption);
        return;
    }
    if (!view_)
        return;
    TFrameSpectra& v = *view_;
    int c = columnOf(caption);
    if (c < 0) {
        c = sgResults->columnCount();
        sgResults->setColumnCount(c + 1);
    }
    sgResults->setItem(0, c, new QTableWidgetItem(QString::fromStdString(caption)));
    const Achsdata& a = v.Achsen;
    const auto put = [&](int row, const std::string& text) {
        sgResults->setItem(row, c, new QTableWidgetItem(QString::fromStdString(text)));
    };
    const bool useRange = aocbUseRange->isChecked();
    // The bounds may have been set in either order, so 700 and 400 become 400 to 700. -1 stands
    // for no range; lo and hi below then take each record's own first and last x.
    const double rangeStart = useRange ? std::min(start_, end_) : -1;
    const double rangeEnd = useRange ? std::max(start_, end_) : -1;
    int row = 2;
    for (const SpekPtr& sp : v.Spektren) {
        const Spek_Type& s = *sp;
        // Skipped without advancing the row, which keeps the rows matched to the spectrum list and
        // to the numbering of setUpTable.
        if (&s == baselineSpectrum())
            continue;
        const int n = static_cast<int>(s.OrdinatenWerte.size());
        const double lo = rangeStart == -1 ? GetXWert(s, 0, a) : rangeStart;
        const double hi = rangeEnd == -1 ? GetXWert(s, n - 1, a) : rangeEnd;
        // Stored axis values are labelled in the record's unit, measured positions in the unit of
        // the displayed axis.
        const std::string ownX = xUnitName(s.xachse), viewX = xUnitName(a.XTyp);
        const std::string yUnit = extractYUnitText(a.YTyp, s.yachse);
        // A step below 0.1 calls for more digits: at 0.05 a peak position is formatted with 7, 3
        // instead of 5, 2.
        const bool fine = s.dX < 0.1;
        // The whole column shares one unit cell. Each record writes it again, so the last one with
        // a known unit decides.
        const auto unit = [&](const std::string& u) {
            if (!u.empty())
                put(1, u);
        };
        if (caption == "legend text") {
            put(row, aocbSpectra_List->itemText(row - 2).toStdString());
        } else if (caption == extracttext::ValueAt) {
            unit(yUnit);
            // A position of 0 counts as none entered; only the unit is written then.
            if (aeValueAt->value() != 0)
                put(row, formatG(YWertAtX(s, a, aeValueAt->value()), 5, 1));
        } else if (const std::optional<double> v = extractMeasuredValue(caption, s, a, lo, hi, withBaseline());
                   v || caption == "peak position" || caption == "peak FWHM") {
            // From here on v is the optional result and hides the view of the same name. An area
            // gets no unit.
            if (caption == "peak position" || caption == "peak FWHM" || caption == "center of gravity")
                unit(viewX);
            else if (caption != "area under curve")
                unit(yUnit);
            // The two peak captions come here even without a result, so that an empty text
            // replaces the value of an earlier range.
            if (!v)
                put(row, std::string());
            else if (caption == "peak position" || caption == "peak FWHM")
                put(row, fine ? formatG(*v, 7, 3) : caption == "peak position" ? formatG(*v, 5, 2) : formatG(*v, 5, 1));
            else if (caption == "center of gravity")
                put(row, fine ? formatG(*v, 6, 2) : formatG(*v, 5, 2));
            else
                put(row, formatG(*v, 5, 1));
        } else {
            if (caption == "x axis first value" || caption == "x axis last value" || caption == "x step width" ||
                caption == "spectral bandwidth" || caption == "(exc.) wavelength")
                unit(ownX);
            else if (caption == "exposure time")
                unit("milliseconds");
            else if (caption == "concentration")
                unit("mol/l");
            put(row, extractStoredText(caption, s));
        }
        ++row;
    }
}

// Recomputes the shown properties after a change of range. The columns already exist, so their
// order stays; column 0 holds only the numbers and is left out.
void TExtractDataDia::RefreshAllColumns()
{
    const int columns = sgResults->columnCount();
    std::vector<std::string> captions;
    for (int c = 1; c < columns; ++c)
        captions.push_back(cell(0, c));
    for (const std::string& caption : captions)
        FillPropertyColumn(caption, true);
    UpdateRangeTools();
}

// Matches the chart's markers to the ticked properties. Region, band and baseline curve are needed
// only for the area and the centre of gravity; they are switched off here and not on again.
void TExtractDataDia::rangeToolsUpdated()
{
    if (!view_)
        return;
    const bool area = boxes_["area under curve"]->isChecked();
    const bool gravity = boxes_["center of gravity"]->isChecked();
    if (!area && !gravity) {
        if (regionTool())
            regionTool()->active = false;
        if (bandTool())
            bandTool()->active = false;
        if (SpekPointer b = baselineSpectrum()) {
            for (std::size_t i = 0; i < view_->Spektren.size(); ++i)
                if (view_->Spektren[i].get() == b) {
                    const int s = view_->seriesOfSpectrum(static_cast<int>(i));
                    // The baseline may not be drawn at the moment, in which case its series number
                    // is outside the chart's range.
                    if (s >= 0 && s < view_->SpectraChart->seriesCount())
                        view_->SpectraChart->series(s)->active = false;
                }
        }
    }
    if (!centreLine_)
        return;
    const int c = columnOf("center of gravity");
    const int row = aocbSpectra_List->currentIndex() + 2;
    // The value is read back from the selected spectrum's cell, so the line stands at the rounded
    // number the table shows. A missing column or a cell without a number gives no value.
    const std::optional<double> value = gravity && c > 0 ? tryStrToFloat(cell(row, c)) : std::nullopt;
    // Without a value, or with 0, the line is hidden.
    centreLine_->active = value && *value != 0;
    if (value) {
        centreLine_->value = *value;
        centreLine_->annotation = QString::fromStdString(formatG(*value, 5, 2));
    }
}

// Puts the settings behind the numbers in front of the grid, tab-separated and only where they are
// in use. The single position is rounded to a whole number, so 450.6 is written as 451.
std::string TExtractDataDia::resultsText() const
{
    std::string text;
    if (aocbUseRange->isChecked())
        text += "used spectral range:\t" + formatG(start_, 15) + "\tto\t" + formatG(end_, 15) + "\r\n";
    if (property(extracttext::ValueAt)->isChecked())
        text += "single value at:\t" + formatG(std::nearbyint(aeValueAt->value()), 15) + "\r\n";
    return text + gridText();
}

} // namespace ardeno
