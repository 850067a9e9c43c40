/*
 * Fits a polynomial that turns the x values of a spectrum into calibrated positions and applies it
 * to a shown spectrum or to the acquisition. Selecting a spectrum thickens its curve and fills a
 * table with its peaks; the user ticks peaks and gives each its true position, typed or picked
 * from a lamp's lines; Calculate fits the coefficients and Apply uses them. ForAcquisition decides
 * whether they go to the spectrometer's parameters or to the selected spectrum. setTarget must
 * supply the view and the acquisition before initialise fills the controls from them. The program
 * options carry the coefficients over to the next use.
 */
#include "acquisition/CalibrateDialog.h"

#include "acquisition/AcquisitionFrame.h"
#include "acquisition/AcqSettingsDialog.h"
#include "acquisition/AcqSettingsFile.h"
#include "acquisition/CoefficientEdits.h"
#include "acquisition/Measurement.h"
#include "core/AxisTransforms.h"
#include "core/Axes.h"
#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/PolyFit.h"
#include "core/Prompts.h"
#include "core/Statistics.h"
#include "core/StatusFeedback.h"
#include "core/Undo.h"
#include "core/Utils.h"
#include "platform/ButtonRow.h"
#include "platform/Platform.h"
#include "platform/chart/Chart.h"
#include "platform/ribbon/RibbonControls.h"
#include "view/SpectraFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace ardeno {

namespace {

// Indexed, like Equations, by the order group's item index, which is the degree minus 1: index 2
// is the third order.
constexpr const char* OrderTexts[] = {"linear", "2nd order", "3rd order", "4th order"};
// Axis codes in the order of the entries of acbTargetXAxisType; a new entry there needs its code
// at the same place here.
constexpr int TargetCodes[] = {1, 2, 5};
constexpr const char* Equations[] = {"Lambda = A + B·X", "Lambda = A + B·X + C·X²",
                                     "Lambda = A + B·X + C·X² +  D·X³",
                                     "Lambda = A + B·X + C·X² +  D·X³ + E·X⁴"};

std::string fixed6(double v)
{
    return formatF(v, 18, 6);
}

} // namespace

// A line without a comma is returned whole, since find then gives npos and substr runs to the end.
std::string lampName(const std::string& line)
{
    return line.substr(0, line.find(','));
}

// Reads the items behind the name, each of which needs a comma after it: "Lamp,253.65,404.66,"
// gives two positions, without the last comma only 253.65. An empty item ends the list, and items
// of up to three characters are skipped.
std::vector<std::string> lampLinePositions(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t pos = line.find(',');
    if (pos == std::string::npos)
        return out;
    ++pos;
    for (;;) {
        const std::size_t comma = line.find(',', pos);
        if (comma == std::string::npos)
            break; // a last item without a comma behind it is not read
        const std::string item = line.substr(pos, comma - pos);
        if (item.empty())
            break;
        if (item.size() > 3) {
            std::string localized = item;
            LocalizeDecimalSeparator(localized);
            out.push_back(localized);
        }
        pos = comma + 1;
    }
    return out;
}

TCalibrateDia::TCalibrateDia(QWidget* parent) : QDialog(parent)
{
    setObjectName("CalibrateDia");
    setWindowTitle(calibtext::Caption);
    // Not modal, so the spectra can still be zoomed and inspected while the dialog is open.
    setModal(false);
    build();
}

TCalibrateDia::~TCalibrateDia() = default;

void TCalibrateDia::build()
{
    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(QString("x axis calibration:  %1 + E·X⁴").arg(Equations[2]), this);
    title->setObjectName("HTMLabel1");
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    v->addWidget(title);

    auto* top = new QGridLayout;
    aocbSpectra_List = new QComboBox(this);
    aocbSpectra_List->setObjectName("aocbSpectra_List");
    aocbSpectra_List->setToolTip("Select spectrum for processing");
    top->addWidget(aocbSpectra_List, 0, 0, 1, 3);
    ase_LowerPeakThreshold = new QDoubleSpinBox(this);
    ase_LowerPeakThreshold->setObjectName("ase_LowerPeakThreshold");
    ase_LowerPeakThreshold->setRange(1, 100);
    ase_LowerPeakThreshold->setDecimals(1);
    ase_LowerPeakThreshold->setValue(1);
    top->addWidget(new QLabel("peak finding threshold:", this), 1, 0);
    top->addWidget(ase_LowerPeakThreshold, 1, 1);
    top->addWidget(new QLabel("% of visible spectrum y-axis", this), 1, 2);
    aorgCalibPolynomOrder = new platform::RadioGroup("aorgCalibPolynomOrder", "calibration polynom order",
                                                     {OrderTexts[0], OrderTexts[1], OrderTexts[2], OrderTexts[3]}, 4,
                                                     this);
    aorgCalibPolynomOrder->setItemIndex(2);
    top->addWidget(aorgCalibPolynomOrder, 2, 0, 1, 3);
    acbCalibLampType = new QComboBox(this);
    acbCalibLampType->setObjectName("acbCalibLampType");
    top->addWidget(new QLabel("calibration source: ", this), 3, 0);
    top->addWidget(acbCalibLampType, 3, 1, 1, 2);
    acbTargetXAxisType = new QComboBox(this);
    acbTargetXAxisType->setObjectName("acbTargetXAxisType");
    acbTargetXAxisType->addItems({"wavelength", "wavenumbers", "Raman shift"});
    top->addWidget(new QLabel("target x axis type:", this), 4, 0);
    top->addWidget(acbTargetXAxisType, 4, 1);
    aocbJacobian = new QCheckBox("use normalized Jacobian conversion", this);
    aocbJacobian->setObjectName("aocbJacobian");
    aocbJacobian->setToolTip("area-preserving transformation");
    top->addWidget(aocbJacobian, 4, 2);
    aeCoeff = new CoefficientEdits(this);
    for (int k = 0; k < 5; ++k) {
        top->addWidget(new QLabel(QString("coefficient %1").arg(QChar('A' + k)), this), 5 + k, 0);
        top->addWidget(aeCoeff->edit(k), 5 + k, 1, 1, 2);
    }
    v->addLayout(top);

    asgCalibration = new QTableWidget(0, 4, this);
    asgCalibration->setObjectName("asgCalibration");
    asgCalibration->setHorizontalHeaderLabels({"#", "use", "found peak", "desired position"});
    asgCalibration->verticalHeader()->hide();
    const int widths[] = {50, 30, 100, 100};
    for (int c = 0; c < 4; ++c)
        asgCalibration->setColumnWidth(c, widths[c]);
    v->addWidget(asgCalibration, 1);
    lChiSquare = new QLabel("correlation:", this);
    lChiSquare->setObjectName("lChiSquare");
    v->addWidget(lChiSquare);

    auto* buttons = new QHBoxLayout;
    using platform::rowButton;
    rowButton(this, buttons, "Calculate", "ambCalculate", [this] { ambCalculateClick(); });
    rowButton(this, buttons, "Apply", "ambApply", [this] { ambApplyClick(); });
    QPushButton* load =
        rowButton(this, buttons, "Load coeff.", "ambLoadCoefficients", [this] { ambLoadCoefficientsClick(); });
    load->setToolTip("load calibration coefficients from acquisition settings file");
    load->setVisible(coreSettings().EditionVariant == edition::Kwp);
    buttons->addStretch(1);
    rowButton(this, buttons, "Close", "ambClose", [this] { close(); });
    v->addLayout(buttons);

    // activated reports only the user's own choice, so filling the lists from code triggers
    // nothing and initialise has to call SpectraListChange itself.
    connect(aocbSpectra_List, &QComboBox::activated, this, [this](int) { SpectraListChange(); });
    // valueChanged also fires for changes from code, but build sets the start value before this
    // connection exists. Every new threshold rebuilds the peak table, which discards ticks and
    // desired positions.
    connect(ase_LowerPeakThreshold, &QDoubleSpinBox::valueChanged, this, [this](double) { SpectraListChange(); });
    connect(acbCalibLampType, &QComboBox::activated, this, [this](int) { acbCalibLampTypeChange(); });
    connect(aorgCalibPolynomOrder, &platform::RadioGroup::itemClicked, this, [this](int) { enableByOrder(); });
}

// Only stores the two pointers; the controls follow at the next initialise. Either may be null,
// which the methods check before use.
void TCalibrateDia::setTarget(TFrameSpectra* view, TFrameAcquisition* acquisition)
{
    view_ = view;
    acquisition_ = acquisition;
}

int TCalibrateDia::targetCode() const
{
    // The clamp turns an index of -1, nothing selected, into the first entry.
    return TargetCodes[std::clamp(acbTargetXAxisType->currentIndex(), 0, 2)];
}

void TCalibrateDia::enableByOrder()
{
    aeCoeff->enableByOrder(aorgCalibPolynomOrder->itemIndex());
}

std::vector<double> TCalibrateDia::coefficientChain() const
{
    return aeCoeff->chain(aorgCalibPolynomOrder->itemIndex());
}

// ---- activation ----------------------------------------------------------------------------

void TCalibrateDia::initialise()
{
    // A start value only; the device's coefficients, a track's own set or the stored options may
    // replace it below.
    aorgCalibPolynomOrder->setItemIndex(2);
    // The lamps: the copy in the data folder over the shipped one.
    CalibrationLamps.clear();
    CalibrationPeaks.clear();
    const std::string lampFile = platform::resourcePath(CalibrationLinesFile).toStdString();
    try {
        // Lines without a name are left out of the list itself and not just of the combo box, so
        // that combo entry k stays lamp k - 1.
        for (const std::string& line : LoadTextFileLines(lampFile))
            if (!lampName(line).empty())
                CalibrationLamps.push_back(line);
    } catch (const Error& e) {
        // A file that cannot be read leaves "custom" as the only source, and the dialog remains
        // usable with typed positions.
        prompts().showError(lampFile + ":\r\n" + e.what());
    }
    acbCalibLampType->clear();
    acbCalibLampType->addItem("custom");
    for (const std::string& lamp : CalibrationLamps)
        acbCalibLampType->addItem(QString::fromStdString(lampName(lamp)));
    acbCalibLampType->setCurrentIndex(0);
    // Set by hand, because a selection made from code does not run acbCalibLampTypeChange.
    lampText_ = "custom";

    const ProgramOptions& o = options();
    int target = o.Process_Calibrate_targetaxis;
    // Null outside the acquisition and when no spectrometer is set; the choice between the
    // device's values and the stored options hangs on it.
    const TSpectrometer* device =
        ForAcquisition && acquisition_ ? acquisition_->Measurement->Spectrometer : nullptr;
    // The device's own target axis takes precedence over the one in the options.
    if (device)
        target = device->Parameters.TargetXAxisType;
    // A code that is not in the table leaves the combo box as it was.
    for (int k = 0; k < 3; ++k)
        if (TargetCodes[k] == target)
            acbTargetXAxisType->setCurrentIndex(k);
    aocbJacobian->setChecked(o.Process_Calibrate_Jacobian);

    aocbSpectra_List->clear();
    // The old index may belong to another list of spectra, so it is forgotten before
    // SpectraListChange would restore a pen width by it.
    highlighted_ = -1;
    if (view_)
        for (const SpekPtr& s : view_->Spektren)
            aocbSpectra_List->addItem(QString::fromStdString(s->Text1.str()));
    aocbSpectra_List->setCurrentIndex(view_ && !view_->Spektren.empty() ? 0 : -1);
    aocbSpectra_List->setFocus();
    SpectraListChange();

    if (device) {
        const std::vector<double>& c = device->Parameters.x_coefficients;
        // The number of coefficients minus 2 is the item index: four coefficients select index 2,
        // the third order. More than five count as five, and fewer than two leave the start value.
        if (c.size() > 1)
            aorgCalibPolynomOrder->setItemIndex(static_cast<int>(std::min<std::size_t>(c.size(), 5)) - 2);
        for (std::size_t k = 0; k < c.size() && k < 5; ++k)
            aeCoeff->setValue(static_cast<int>(k), c[k]);
        // A track with its own set overrides the device's coefficients just filled in.
        if (const int t = trackOfSelected(); t >= 0) {
            const std::vector<double>& set = acquisition_->Measurement->MultiTrackCoeffList[static_cast<std::size_t>(t)];
            std::array<double, 5> track{};
            // Counts the non-zero coefficients from A onwards up to the first zero. A set of 500,
            // 0.3, 0.001, 0, 0 gives 3 and so index 1, the second order.
            int leading = 0;
            for (std::size_t k = 0; k < set.size() && k < 5; ++k) {
                track[k] = set[k];
                if (leading == static_cast<int>(k) && set[k] != 0)
                    ++leading;
            }
            aorgCalibPolynomOrder->setItemIndex(std::clamp(leading - 2, 0, 3));
            aeCoeff->setValues(track);
        }
    } else if (!ForAcquisition) {
        aorgCalibPolynomOrder->setItemIndex(std::clamp(o.Process_Calibrate_order - 2, 0, 3));
        const double values[] = {o.Process_Calibrate_coeffA, o.Process_Calibrate_coeffB, o.Process_Calibrate_coeffC,
                                 o.Process_Calibrate_coeffD, o.Process_Calibrate_coeffE};
        std::array<double, 5> c{};
        // Tiny stored values are shown as 0. The limit is finer from C on, because these
        // coefficients multiply higher powers of X and smaller values still count.
        for (std::size_t k = 0; k < 5; ++k)
            c[k] = std::abs(values[k]) <= (k < 2 ? 1e-11 : 1e-14) ? 0.0 : values[k];
        aeCoeff->setValues(c);
    }
    // Comes last, when the order has its final value on every path.
    enableByOrder();
}

// The track of the selected spectrum of a camera whose tracks are calibrated each on their
// own; -1 otherwise, or when its digit names no coefficient set.
int TCalibrateDia::trackOfSelected() const
{
    if (!ForAcquisition || !acquisition_ || !view_)
        return -1;
    const TMeasurement& m = *acquisition_->Measurement;
    const TSpectrometer* d = m.Spectrometer;
    // Tested as a range, so a device type numbered between the two also counts as a camera here.
    if (!d || d->DeviceType < devicetype::Andor || d->DeviceType > devicetype::Rkv)
        return -1;
    const TrackReadout r = m.trackReadout();
    if (!r.tracked() || !r.individualCalibration)
        return -1;
    const int index = aocbSpectra_List->currentIndex();
    if (index < 0 || index >= static_cast<int>(view_->Spektren.size()))
        return -1;
    const std::string comment = view_->Spektren[static_cast<std::size_t>(index)]->Text2.str();
    const std::size_t at = comment.find("track number=");
    // The searched text is 13 characters long, so at + 13 is the digit behind it: "track number=3"
    // gives 3, which is valid when the list holds at least four sets.
    if (at == std::string::npos || at + 13 >= comment.size() || !std::isdigit(static_cast<unsigned char>(comment[at + 13])))
        return -1;
    const int t = comment[at + 13] - '0';
    return t < static_cast<int>(m.MultiTrackCoeffList.size()) ? t : -1;
}

// ---- spectrum and peaks --------------------------------------------------------------------

void TCalibrateDia::SpectraListChange()
{
    if (!view_)
        return;
    TFrameSpectra& v = *view_;
    const int selected = aocbSpectra_List->currentIndex();
    // Spectra and chart series are numbered separately, so the index is translated first; a
    // spectrum without a series is skipped.
    const auto setWidth = [&v](int spectrum, int width) {
        if (spectrum < 0 || spectrum >= static_cast<int>(v.Spektren.size()))
            return;
        const int series = v.seriesOfSpectrum(spectrum);
        if (series >= 0 && series < v.SpectraChart->seriesCount())
            v.SpectraChart->series(series)->penWidth = width;
    };
    // The old curve gets its normal width before the new one is thickened. In the other order,
    // choosing the same spectrum again would leave it thin.
    if (highlighted_ >= 0 && highlighted_ < static_cast<int>(v.Spektren.size()))
        setWidth(highlighted_, v.normalPenWidth(*v.Spektren[static_cast<std::size_t>(highlighted_)]));
    setWidth(selected, v.GlobalLineWidth + 2);
    highlighted_ = selected;
    // The view's current spectrum follows the choice made in the dialog.
    v.Frame_SpekNummer = selected;
    v.SpectraChart->updateCache();
    v.SpectraChart->update();
    FillPeakTable();
}

// Rebuilds the table from nothing, so earlier ticks and desired positions are lost. It stays empty
// without a view, without a selected spectrum or with fewer than two points.
void TCalibrateDia::FillPeakTable()
{
    asgCalibration->setRowCount(0);
    if (!view_)
        return;
    const TFrameSpectra& v = *view_;
    const int index = aocbSpectra_List->currentIndex();
    if (index < 0 || index >= static_cast<int>(v.Spektren.size()))
        return;
    const Spek_Type& s = *v.Spektren[static_cast<std::size_t>(index)];
    if (s.AnzahlWerte < 2)
        return;
    // The visible x range, narrowed to the spectrum (an automatic axis shows all of it).
    const double first = GetXWert(s, 0, v.Achsen);
    const double last = GetXWert(s, s.AnzahlWerte - 1, v.Achsen);
    // The x values may fall along the spectrum, so the two ends are sorted first.
    const double low = std::min(first, last), high = std::max(first, last);
    const platform::chart::ChartAxis& axis = v.SpectraChart->bottomAxis();
    double x1 = low, x2 = high;
    // A spectrum from 400 to 800 under an axis set to 500 to 900 is searched from 500 to 800. An
    // axis without a positive span is ignored.
    if (!axis.automatic() && axis.maximum() > axis.minimum()) {
        x1 = std::max(axis.minimum(), low);
        x2 = std::min(axis.maximum(), high);
    }
    std::vector<int> peaks;
    FindPeaks(s, 0, 2, x1, x2, ase_LowerPeakThreshold->value(), peaks, v.Achsen);
    std::vector<double> positions;
    // FindPeaks delivers point indices, RefinePeaks turns them into x positions, and each position
    // becomes one row.
    RefinePeaks(s, peaks, positions, v.Achsen);
    asgCalibration->setRowCount(static_cast<int>(positions.size()));
    for (int r = 0; r < static_cast<int>(positions.size()); ++r) {
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        number->setFlags(Qt::ItemIsEnabled);
        asgCalibration->setItem(r, 0, number);
        auto* use = new QTableWidgetItem;
        use->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        use->setCheckState(Qt::Unchecked);
        asgCalibration->setItem(r, 1, use);
        // The fit later reads this text back, so it works with two decimals: a peak at 546.074
        // enters as 546.07.
        auto* found = new QTableWidgetItem(QString::fromStdString(formatF(positions[static_cast<std::size_t>(r)], 18, 2)));
        found->setFlags(Qt::ItemIsEnabled);
        asgCalibration->setItem(r, 2, found);
        asgCalibration->setItem(r, 3, new QTableWidgetItem);
        // Needs the item of column 3 to exist already, since the choice of the combo box is
        // written into it.
        setDesiredEditor(r);
    }
}

// With "custom" the cell is typed into directly. With a lamp, a combo box of its lines covers the
// cell and copies each choice into the item below, so Calculate and the report read the items
// alone in both cases.
void TCalibrateDia::setDesiredEditor(int row)
{
    asgCalibration->removeCellWidget(row, 3);
    if (acbCalibLampType->currentIndex() <= 0)
        return; // a plain edit in the cell
    auto* box = new QComboBox(asgCalibration);
    for (const std::string& p : CalibrationPeaks)
        box->addItem(QString::fromStdString(p));
    // The blank last entry stands for no position and is chosen when the cell's present text is
    // not among the lamp's lines. Trimmed, it becomes an empty cell.
    box->addItem(" ");
    const QString current = asgCalibration->item(row, 3) ? asgCalibration->item(row, 3)->text() : QString();
    const int at = box->findText(current);
    box->setCurrentIndex(at >= 0 ? at : box->count() - 1);
    connect(box, &QComboBox::currentTextChanged, asgCalibration, [this, row](const QString& text) {
        if (QTableWidgetItem* item = asgCalibration->item(row, 3))
            item->setText(text.trimmed());
    });
    // The first selection was made before the signal was connected, so it is copied into the item
    // here.
    if (QTableWidgetItem* item = asgCalibration->item(row, 3))
        item->setText(box->currentText().trimmed());
    asgCalibration->setCellWidget(row, 3, box);
}

void TCalibrateDia::acbCalibLampTypeChange()
{
    const int k = acbCalibLampType->currentIndex();
    lampText_ = acbCalibLampType->currentText();
    // Entry 0 is "custom", so lamp k lies at k - 1. For "custom" the former lines stay in
    // CalibrationPeaks, where setDesiredEditor does not reach them.
    if (k >= 1 && k <= static_cast<int>(CalibrationLamps.size()))
        CalibrationPeaks = lampLinePositions(CalibrationLamps[static_cast<std::size_t>(k - 1)]);
    // Only the editors change; the peaks and their ticks stay. A position already chosen survives
    // if the new lamp has a line with the same text.
    for (int r = 0; r < asgCalibration->rowCount(); ++r)
        setDesiredEditor(r);
}

QString TCalibrateDia::cellText(int row, int column) const
{
    const QTableWidgetItem* item = asgCalibration->item(row, column);
    return item ? item->text().trimmed() : QString();
}

// An empty cell and "-" count as 0. Other text that is no number throws, so callers read the rows
// inside a try block.
double TCalibrateDia::cellValue(int row, int column) const
{
    const QString text = cellText(row, column);
    if (text.isEmpty() || text == "-")
        return 0;
    const std::optional<double> v = tryStrToFloat(text.toStdString());
    if (!v)
        throw ConvertError(calibtext::NotAFloatCell);
    return *v;
}

// ---- calculate and apply -------------------------------------------------------------------

void TCalibrateDia::ambCalculateClick()
{
    // Item index 2 means degree 3, and PolyFit is given degree + 1, the number of coefficients,
    // here four.
    const int degree = aorgCalibPolynomOrder->itemIndex() + 1;
    std::vector<double> x, y;
    std::vector<std::pair<double, double>> pairs;
    try {
        for (int r = 0; r < asgCalibration->rowCount(); ++r) {
            const QTableWidgetItem* use = asgCalibration->item(r, 1);
            if (!use || use->checkState() != Qt::Checked)
                continue;
            x.push_back(cellValue(r, 2));
            y.push_back(cellValue(r, 3));
            pairs.emplace_back(x.back(), y.back());
        }
        // A polynomial of degree n needs n + 1 points: for the third order three ticked peaks are
        // refused and four are enough.
        if (degree >= static_cast<int>(x.size())) {
            ShowMessage("Calculation not possible.\r\nDefine at least " + std::to_string(degree + 1) +
                        " points for this polynomial order");
            return;
        }
        double r = 0;
        const std::vector<double> fit = PolyFit(x, y, degree + 1, r);
        // Starts as zeros, so coefficients above the fitted order do not keep values from an
        // earlier calculation.
        std::array<double, 5> c{};
        for (std::size_t k = 0; k < fit.size() && k < 5; ++k)
            c[k] = fit[k];
        aeCoeff->setValues(c);
        lChiSquare->setText(QString::fromStdString("correlation:\r\n" + fixed6(r)));
        // The report goes to the clipboard at once. It takes the order as an index into the text
        // tables, hence degree - 1.
        QApplication::clipboard()->setText(
            QString::fromStdString(report(degree - 1, c, fixed6(r), pairs, true)));
    } catch (const Error& e) {
        prompts().showError(e.what());
    }
}

void TCalibrateDia::storeOptions(const std::vector<double>& chain)
{
    ProgramOptions& o = options();
    double* values[] = {&o.Process_Calibrate_coeffA, &o.Process_Calibrate_coeffB, &o.Process_Calibrate_coeffC,
                        &o.Process_Calibrate_coeffD, &o.Process_Calibrate_coeffE};
    for (std::size_t k = 0; k < chain.size() && k < 5; ++k)
        *values[k] = chain[k];
    // This is the number of coefficients, not the degree: four stand for the third order, and
    // initialise subtracts 2 to get item index 2 back.
    o.Process_Calibrate_order = static_cast<int>(chain.size());
}

// Without a spectrometer nothing is stored, the program options included.
void TCalibrateDia::applyToAcquisition(const std::vector<double>& chain)
{
    if (!acquisition_ || !acquisition_->Measurement->Spectrometer)
        return;
    TMeasurement& m = *acquisition_->Measurement;
    m.Spectrometer->Parameters.x_coefficients = chain;
    storeOptions(chain);
    if (const int t = trackOfSelected(); t >= 0) {
        std::vector<double>& set = m.MultiTrackCoeffList[static_cast<std::size_t>(t)];
        // A set always gets five entries with zeros behind the chain, because initialise derives
        // the order from the leading non-zero ones: a chain of three such values is shown as the
        // second order again.
        set.assign(5, 0.0);
        for (std::size_t k = 0; k < chain.size() && k < 5; ++k)
            set[k] = chain[k];
    }
}

void TCalibrateDia::ambApplyClick()
{
    ProgramOptions& o = options();
    // The Jacobian choice and the target axis are stored before any check, so they are kept even
    // when the calibration is refused below.
    o.Process_Calibrate_Jacobian = aocbJacobian->isChecked();
    o.Process_Calibrate_targetaxis = targetCode();
    const std::vector<double> chain = coefficientChain();
    // In this mode no spectrum is changed; the coefficients and the target axis go to the
    // spectrometer's parameters.
    if (ForAcquisition) {
        applyToAcquisition(chain);
        if (acquisition_ && acquisition_->Measurement->Spectrometer)
            acquisition_->Measurement->Spectrometer->Parameters.TargetXAxisType = targetCode();
        return;
    }
    if (!view_)
        return;
    TFrameSpectra& v = *view_;
    const int index = aocbSpectra_List->currentIndex();
    if (index < 0 || index >= static_cast<int>(v.Spektren.size()))
        return;
    Spek_Type& s = *v.Spektren[static_cast<std::size_t>(index)];
    if (s.xachse != 1 && s.xachse != 5 && s.xachse != 8) {
        ShowMessage(calibtext::OnlyPixelsOrWavelength);
        return;
    }
    if (chain.size() < 2) {
        ShowMessage(calibtext::NoCoefficients);
        return;
    }
    // The undo item must be taken before the spectrum and the axes change. It follows all the
    // checks, so a refused calibration adds none.
    if (v.UndoContainer)
        v.UndoContainer->AddUndoItem(v.Spektren, v.Achsen, "x axis calibration");
    storeOptions(chain);
    // CalibrateXAxis is also given the view's axes, so their type is first matched to the
    // spectrum's own.
    v.Achsen.XTyp = static_cast<std::uint8_t>(s.xachse);
    CalibrateXAxis(s, chain, targetCode(), v.Achsen);
    // Set again from the spectrum after the calibration: type 5 is shown on axis type 2, other
    // types keep their number. The curve and the axes are then recomputed with it.
    v.Achsen.XTyp = static_cast<std::uint8_t>(s.xachse == 5 ? 2 : s.xachse);
    v.CalcPlotKurve(index);
    v.Setachsen();
}

// Takes the coefficients of a settings file into the controls and stores them. A spectrum's x
// values are not touched here; that needs Apply.
void TCalibrateDia::ambLoadCoefficientsClick()
{
    FileDialogQuery q;
    q.objectName = "OpenSpek";
    q.caption = "Load coeff.";
    q.folder = AcqSettingsFolder();
    q.filter = editionConstants().ProductName + " acquisition settings (*.tqas)";
    const FileDialogAnswer a = prompts().askOpenFileNames(q);
    if (a.fileNames.empty())
        return;
    const std::string& name = a.fileNames.front();
    AcqSettingsFolder() = QFileInfo(QString::fromStdString(name)).absolutePath().toStdString() + "/";
    AcqSettings s;
    // The structure starts with the dialog's present values, so whatever the decoder leaves alone
    // keeps its setting.
    s.targetXAxis = std::max(acbTargetXAxisType->currentIndex(), 0);
    s.jacobian = aocbJacobian->isChecked();
    s.polynomOrder = aorgCalibPolynomOrder->itemIndexOrFirst();
    s.coefficients = aeCoeff->values();
    // The controls are filled only after decoding has succeeded; a failure shows a message and
    // leaves them as they were.
    try {
        BusyCursor busy;
        if (!decodeAcqCoefficients(s, readWholeFile(name)))
            throw ReadError(NotAcqSettingsFileText);
    } catch (const Error& e) {
        prompts().showError(name + ":\r\n" + e.what());
        return;
    }
    aocbJacobian->setChecked(s.jacobian);
    acbTargetXAxisType->setCurrentIndex(s.targetXAxis);
    aorgCalibPolynomOrder->setItemIndex(s.polynomOrder);
    aeCoeff->setValues(s.coefficients);
    enableByOrder();
    const std::vector<double> chain = coefficientChain();
    if (ForAcquisition) {
        applyToAcquisition(chain);
    } else if (view_ && chain.size() >= 2) {
        const int index = aocbSpectra_List->currentIndex();
        if (index >= 0 && index < static_cast<int>(view_->Spektren.size())) {
            const int x = view_->Spektren[static_cast<std::size_t>(index)]->xachse;
            if (x == 1 || x == 5 || x == 8) {
                ProgramOptions& o = options();
                // All five are zeroed first, because storeOptions writes only as many as the chain
                // holds: after a chain of three, D and E are 0.
                o.Process_Calibrate_coeffA = o.Process_Calibrate_coeffB = o.Process_Calibrate_coeffC =
                    o.Process_Calibrate_coeffD = o.Process_Calibrate_coeffE = 0;
                storeOptions(chain);
            }
        }
    }
}

// ---- report --------------------------------------------------------------------------------

std::string TCalibrateDia::report(int order, const std::array<double, 5>& c, const std::string& correlation,
                                  const std::vector<std::pair<double, double>>& pairs, bool withPairs) const
{
    const std::string nl = "\r\n";
    // Tabs separate label and value, so the text falls into columns when pasted into a
    // spreadsheet.
    std::string t = editionConstants().ProductName + ": \tx axis calibration" + nl;
    t += "Date & Time: \t" + QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString() +
         nl + nl;
    // Keeps the index inside OrderTexts and Equations; an order of -1 is reported as linear.
    order = std::clamp(order, 0, 3);
    t += std::string("polynomial regression: \t") + OrderTexts[order] + nl;
    t += std::string("calibration equation: \t") + Equations[order] + nl;
    for (int k = 0; k < 5; ++k)
        t += std::string("coeff. ") + char('A' + k) + ": \t" + FloatToStr(c[static_cast<std::size_t>(k)]) + nl;
    // Without pairs the report ends after the coefficients and leaves out the correlation too.
    if (!withPairs)
        return t;
    t += "correlation: \t" + correlation + nl + nl;
    t += "calibration reference: \t" + lampText_.toStdString() + nl;
    t += "used peaks\tdesired position" + nl;
    for (const auto& [found, desired] : pairs)
        t += FloatToStr(found) + "\t" + FloatToStr(desired) + nl;
    return t;
}

// Describes the dialog as it stands: the coefficients come from the edits, which may have been
// typed or loaded and not calculated. The peak pairs are added only when at least two rows are
// ticked.
std::string TCalibrateDia::reportText() const
{
    std::vector<std::pair<double, double>> pairs;
    try {
        for (int r = 0; r < asgCalibration->rowCount(); ++r) {
            const QTableWidgetItem* use = asgCalibration->item(r, 1);
            if (use && use->checkState() == Qt::Checked)
                pairs.emplace_back(cellValue(r, 2), cellValue(r, 3));
        }
    } catch (const Error&) {
        // One unreadable cell drops all pairs, so the report still appears, just without its
        // reference part.
        pairs.clear();
    }
    return report(aorgCalibPolynomOrder->itemIndex(), aeCoeff->values(), lChiSquare->text().toStdString(), pairs,
                  pairs.size() > 1);
}

void TCalibrateDia::keyPressEvent(QKeyEvent* event)
{
    // Reaches the dialog only when the focused control leaves the key unhandled, so a text field
    // can still copy its own selection. The modifiers must be Ctrl alone; other keys keep the
    // usual dialog behaviour.
    if (event->key() == Qt::Key_C && event->modifiers() == Qt::ControlModifier) {
        QApplication::clipboard()->setText(QString::fromStdString(reportText()));
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace ardeno
