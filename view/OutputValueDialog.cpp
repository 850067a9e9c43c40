/*
 * Turns one spectrum into a single number, maps it onto a voltage range and passes it on for
 * output through a Measurement Computing board. The control handlers write into the shared objects
 * behind OutputValueSettings() and McDaqSettings(); CalcValues then works from those settings and
 * the view's Frame_SpekNummer, and McDaqOutputValue() follows it. FormActivate refills the
 * controls from the same settings whenever the dialog is shown, with Starting holding back send()
 * until the end. The two SendOutputValue functions make the same calculation without the dialog,
 * but only while OutputOn is set.
 */
#include "view/OutputValueDialog.h"

#include "view/DialogSupport.h"
#include "view/SpectraFrame.h"

#include "core/Numbers.h"
#include "core/Prompts.h"
#include "core/Statistics.h"
#include "platform/McDaq.h"
#include "platform/chart/Chart.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace ardeno {

namespace {

struct Parameter {
    const char* text;
    int kind;
    bool fromYAxis; // the mapping starts from the y axis' range
};
// The row number is also the index in aocb_ParmType. Row 0 has to stay the "y value at" entry,
// because the dialog shows the position edit for index 0 while the calculation tests for kind 19.
constexpr Parameter Parameters[] = {
    {"y value at", 19, true},           {"min. value", 16, true},          {"max. value", 17, true},
    {"average (y values)", 14, true},   {"std. dev. (y values)", 15, false}, {"area under curve", 20, true},
    {"peak position", 12, false},       {"center of gravity", 21, false},
};
// Must equal the number of rows above. The box is filled from the table itself, so with a ninth
// row and a count of 8 the entry would be shown, but indexOfKind would not find its kind.
constexpr int ParameterCount = 8;

// The row number is the index in aocb_MC_OutputRange, and SetRangeFromList reads the row directly
// by it. Code, low and high of one row belong together.
constexpr OutputRange Ranges[] = {
    {"0 to 10 Volts", 100, 0, 10},         {"0 to 5 Volts", 101, 0, 5},
    {"0 to 2 Volts", 103, 0, 2},           {"0 to 1 Volts", 105, 0, 1},
    {"0 to 0.5 Volts", 110, 0, 0.5},       {"0 to 0.2 Volts", 112, 0, 0.2},
    {"-10 to +10 Volts", 1, -10, 10},      {"-5 to +5 Volts", 0, -5, 5},
    {"-2.0 to +2.0 Volts", 14, -2, 2},     {"-1 to +1 Volts", 4, -1, 1},
    {"-0.5 to +0.5 Volts", 6, -0.5, 0.5},  {"-0.2 to +0.2 Volts", 13, -0.2, 0.2},
};

// The range is opened fully because a QDoubleSpinBox otherwise stops at 0 and 99.99, so an x
// position of 550 would be cut. Values are rounded to four decimals, and the rounded value is what
// the handlers store.
QDoubleSpinBox* numberEdit(const char* name, QWidget* parent)
{
    auto* e = new QDoubleSpinBox(parent);
    e->setObjectName(name);
    e->setDecimals(4);
    e->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    return e;
}

QLabel* label(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

// Gives the row of a stored kind, for example 7 for kind 21, or -1 for a kind that is not in the
// table.
int indexOfKind(int kind)
{
    for (int i = 0; i < ParameterCount; ++i)
        if (Parameters[i].kind == kind)
            return i;
    return -1;
}

} // namespace

int outputParameterKind(int index)
{
    return index >= 0 && index < ParameterCount ? Parameters[index].kind : -1;
}

// The pointer leads into the constant table, so it stays valid for the whole run and must not be
// freed; count receives the number of rows.
const OutputRange* outputRanges(int& count)
{
    count = static_cast<int>(std::size(Ranges));
    return Ranges;
}

// Builds the controls but loads no settings; that waits for FormActivate. The view is held by
// reference and has to outlive the dialog.
TOutputValueDia::TOutputValueDia(TFrameSpectra& view, QWidget* parent) : QDialog(parent), view_(view)
{
    setObjectName("OutputValueDia");
    setWindowTitle("create output value");
    auto* top = new QVBoxLayout(this);
    aocbSpectra_List = new QComboBox(this);
    aocbSpectra_List->setObjectName("aocbSpectra_List");
    aocbSpectra_List->setToolTip("Select spectrum for processing");
    top->addWidget(aocbSpectra_List);
    AdvOfficePager11 = new QTabWidget(this);
    AdvOfficePager11->setObjectName("AdvOfficePager11");
    top->addWidget(AdvOfficePager11, 1);

    // Spectral input settings.
    auto* input = new QWidget(AdvOfficePager11);
    input->setObjectName("aop_OutputParam");
    auto* in = new QVBoxLayout(input);
    auto* parameterRow = new QHBoxLayout;
    parameterRow->addWidget(label("parameter:", input));
    aocb_ParmType = new QComboBox(input);
    aocb_ParmType->setObjectName("aocb_ParmType");
    aocb_ParmType->setToolTip("acquisition mode");
    for (const Parameter& p : Parameters)
        aocb_ParmType->addItem(p.text);
    parameterRow->addWidget(aocb_ParmType);
    ae_position = numberEdit("ae_position", input);
    parameterRow->addWidget(ae_position);
    ae_range1 = numberEdit("ae_range1", input);
    ae_range2 = numberEdit("ae_range2", input);
    auto* between = label("between", input);
    auto* andLabel = label("and", input);
    between->setObjectName("lRange1");
    andLabel->setObjectName("lRange2");
    parameterRow->addWidget(between);
    parameterRow->addWidget(ae_range1);
    parameterRow->addWidget(andLabel);
    parameterRow->addWidget(ae_range2);
    in->addLayout(parameterRow);
    auto* mapping = new QGroupBox("spectrum value mapping", input);
    auto* mapLayout = new QFormLayout(mapping);
    auto* mapText = label("this spectrum value range will be mapped onto the output device's value range (e.g. 0-10 V) ",
                          mapping);
    mapText->setWordWrap(true);
    mapLayout->addRow(mapText);
    aeMapping_In1 = numberEdit("aeMapping_In1", mapping);
    aeMapping_In2 = numberEdit("aeMapping_In2", mapping);
    mapLayout->addRow("minimum value", aeMapping_In1);
    mapLayout->addRow("maximum value", aeMapping_In2);
    in->addWidget(mapping);
    auto* results = new QGroupBox("resulting values", input);
    auto* resultLayout = new QFormLayout(results);
    lParamValue = new QLabel(results);
    lParamValue->setObjectName("lParamValue");
    lOutputValue = new QLabel(results);
    lOutputValue->setObjectName("lOutputValue");
    resultLayout->addRow("spectrum value:", lParamValue);
    resultLayout->addRow("output value:", lOutputValue);
    in->addWidget(results);
    in->addStretch();
    AdvOfficePager11->addTab(input, "spectral input settings");

    // Output settings.
    auto* output = new QWidget(AdvOfficePager11);
    output->setObjectName("aop_OutputType");
    auto* out = new QVBoxLayout(output);
    out->addWidget(label("select output device/ interface:", output));
    aocbOutputDevice = new QComboBox(output);
    aocbOutputDevice->setObjectName("aocbOutputDevice");
    aocbOutputDevice->addItem("Measurement Computing DAC");
    // Adding the first entry to an empty box selects it, so the selection is taken back until a
    // device is known.
    aocbOutputDevice->setCurrentIndex(-1);
    out->addWidget(aocbOutputDevice);
    apMeasComp = new QGroupBox("Settings for: Measurement Computing DAC converter (e.g.: USB-3110)", output);
    apMeasComp->setObjectName("apMeasComp");
    auto* mc = new QFormLayout(apMeasComp);
    lDeviceName = new QLabel("device name:", apMeasComp);
    lDeviceName->setObjectName("lDeviceName");
    mc->addRow(lDeviceName);
    aocb_MC_channel = new QComboBox(apMeasComp);
    aocb_MC_channel->setObjectName("aocb_MC_channel");
    for (int c = 0; c < 4; ++c)
        aocb_MC_channel->addItem(QString("channel %1  (VOUT%1)").arg(c));
    mc->addRow("channel no.:", aocb_MC_channel);
    aocb_MC_OutputRange = new QComboBox(apMeasComp);
    aocb_MC_OutputRange->setObjectName("aocb_MC_OutputRange");
    for (const OutputRange& r : Ranges)
        aocb_MC_OutputRange->addItem(r.text);
    mc->addRow("voltage range:", aocb_MC_OutputRange);
    auto* note = label("Range is not programmable for all modules (e.g. USB-3100 series), instead to be set with "
                       "Instacal.",
                       apMeasComp);
    note->setWordWrap(true);
    mc->addRow(note);
    out->addWidget(apMeasComp);
    out->addStretch();
    AdvOfficePager11->addTab(output, "output settings");

    auto* close = new QPushButton("Close", this);
    close->setObjectName("ambClose");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    top->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, [this] {
        // Closing with the button sends the value once more.
        CalcValues();
        McDaqOutputValue();
        done(QDialog::Rejected);
    });

    // The connections come after the boxes are filled. Adding the first entry changes the index
    // from -1 to 0, and a connected handler would then overwrite the stored ParamKind with 19 and
    // the stored range code with 100.
    for (QDoubleSpinBox* e : {ae_range1, ae_range2, ae_position, aeMapping_In1, aeMapping_In2})
        connect(e, &QDoubleSpinBox::valueChanged, this, [this, e](double v) { ae_Change(e, v); });
    connect(aocbSpectra_List, &QComboBox::currentIndexChanged, this, [this](int i) { aocbSpectra_ListChange(i); });
    connect(aocb_ParmType, &QComboBox::currentIndexChanged, this, [this](int i) { aocb_ParmTypeChange(i); });
    connect(aocb_MC_channel, &QComboBox::currentIndexChanged, this, [](int i) {
        if (i >= 0)
            McDaqSettings().Channel = i;
    });
    connect(aocb_MC_OutputRange, &QComboBox::currentIndexChanged, this, [this](int) { SetRangeFromList(); });
    // Uses activated, which reports only a choice made by the user, also when the same entry is
    // picked again. Setting the index from code therefore does not initialise the board.
    connect(aocbOutputDevice, &QComboBox::activated, this, [this](int i) { aocbOutputDeviceChange(i); });
}

double TOutputValueDia::xMin() const { return view_.SpectraChart ? view_.SpectraChart->bottomAxis().minimum() : 0; }
double TOutputValueDia::xMax() const { return view_.SpectraChart ? view_.SpectraChart->bottomAxis().maximum() : 0; }
double TOutputValueDia::yMin() const { return view_.SpectraChart ? view_.SpectraChart->leftAxis().minimum() : 0; }
double TOutputValueDia::yMax() const { return view_.SpectraChart ? view_.SpectraChart->leftAxis().maximum() : 0; }

QString TOutputValueDia::xSuffix() const
{
    return " " + QString::fromStdString(xUnitName(view_.Achsen.XTyp));
}

void TOutputValueDia::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Kinds 12 and 21 give an x position, so their mapping limits carry the x unit. The suffix also
// serves as a memory: aocb_ParmTypeChange reads from it which axis the limits belonged to before
// the change.
void TOutputValueDia::setMappingSuffix()
{
    const int kind = OutputValueSettings().ParamKind;
    const QString suffix = kind == 12 || kind == 21 ? xSuffix() : QString();
    aeMapping_In1->setSuffix(suffix);
    aeMapping_In2->setSuffix(suffix);
}

// Selects the row with the stored range code, or row 0 if no row has it. Code 1 leads to row 6 and
// the limits -10 and 10. SetRangeFromList is called directly because setCurrentIndex emits nothing
// when the row is already selected.
void TOutputValueDia::selectRangeCode()
{
    int item = 0;
    for (int i = 0; i < static_cast<int>(std::size(Ranges)); ++i)
        if (Ranges[i].code == McDaqSettings().RangeCode)
            item = i;
    aocb_MC_OutputRange->setCurrentIndex(item);
    SetRangeFromList();
}

void TOutputValueDia::FormActivate()
{
    TOutputValueSettings& s = OutputValueSettings();
    // From here to the reset below, the handlers store their values but send() returns at once, so
    // half-filled settings are not sent.
    Starting = true;
    applyDialogStyle(*this);
    AdvOfficePager11->setCurrentIndex(0);
    apMeasComp->hide();
    if (const int item = indexOfKind(s.ParamKind); item >= 0)
        aocb_ParmType->setCurrentIndex(item);
    // A stored -1 means not set, and the current axis supplies the value. With an x axis from 400
    // to 700 the range becomes 400 to 700 and the position (700 + 400) / 2 = 550.
    ae_range1->setValue(s.RangeX1 == -1 ? xMin() : s.RangeX1);
    ae_range2->setValue(s.RangeX2 == -1 ? xMax() : s.RangeX2);
    ae_position->setValue(s.PositionX == -1 ? std::fabs((xMax() + xMin()) / 2) : s.PositionX);
    if (s.MapIn1 != -1 && s.MapIn2 != -1) {
        aeMapping_In1->setValue(s.MapIn1);
        aeMapping_In2->setValue(s.MapIn2);
    } else {
        // One missing limit is enough to take both from the axis, so that the pair fits together.
        // An unknown kind uses the y axis.
        const int item = indexOfKind(s.ParamKind);
        const bool fromY = item < 0 || Parameters[item].fromYAxis;
        aeMapping_In1->setValue(fromY ? yMin() : xMin());
        aeMapping_In2->setValue(fromY ? yMax() : xMax());
    }
    // An edit whose value did not change emits nothing: each stores its value itself.
    for (QDoubleSpinBox* e : {ae_range1, ae_range2, ae_position, aeMapping_In1, aeMapping_In2})
        ae_Change(e, e->value());
    aocbOutputDevice->setCurrentIndex(s.OutputDevice);
    if (s.OutputDevice == 0) {
        apMeasComp->show();
        aocb_MC_channel->setCurrentIndex(McDaqSettings().Channel);
        selectRangeCode();
    }
    {
        // Clearing and refilling would change the index and let the handler write passing values
        // into Frame_SpekNummer. The number is set directly after the block instead.
        const QSignalBlocker block(aocbSpectra_List);
        aocbSpectra_List->clear();
        // The entries keep the order of Spektren, since the handler uses the row as the spectrum's
        // index.
        for (const auto& spek : view_.Spektren)
            aocbSpectra_List->addItem(QString::fromStdString(std::string(spek->Text1.c_str())));
        aocbSpectra_List->setCurrentIndex(view_.Spektren.empty() ? -1 : 0);
    }
    aocbSpectra_List->setFocus();
    view_.Frame_SpekNummer = view_.Spektren.empty() ? -1 : 0;
    for (QDoubleSpinBox* e : {ae_position, ae_range1, ae_range2})
        e->setSuffix(xSuffix());
    setMappingSuffix();
    // Set here as well because the parameter handler does not run when its index stayed the same,
    // as on a first opening with kind 19.
    const bool position = aocb_ParmType->currentIndex() == 0;
    ae_position->setVisible(position);
    ae_range1->setVisible(!position);
    ae_range2->setVisible(!position);
    // Filling is complete: one calculation and one output call now stand for all the changes
    // above.
    Starting = false;
    CalcValues();
    McDaqOutputValue();
}

// For kind 19 the position is passed as both limits, so 550 arrives as 550 and 550; other kinds
// use the x range. SpectrumValue is stored first because McDaqOutputValue takes no argument.
void SendOutputValue(const Spek_Type& spek, const Achsdata& achsen)
{
    TOutputValueSettings& s = OutputValueSettings();
    if (!s.OutputOn)
        return;
    const double x1 = s.ParamKind == 19 ? s.PositionX : s.RangeX1;
    const double x2 = s.ParamKind == 19 ? s.PositionX : s.RangeX2;
    s.SpectrumValue = CalcOutputValue(spek, s.ParamKind, achsen, x1, x2);
    McDaqOutputValue();
}

void TFrameSpectra::SendOutputValue()
{
    // The sign is tested before the cast, as -1 (no spectrum) would become a huge index. The
    // ardeno:: prefix is needed because this member hides the free function of the same name.
    if (Frame_SpekNummer >= 0 && static_cast<std::size_t>(Frame_SpekNummer) < Spektren.size())
        ardeno::SendOutputValue(*Spektren[static_cast<std::size_t>(Frame_SpekNummer)], Achsen);
}

// Calculates and shows the values without sending, whether or not OutputOn is set. Without a valid
// spectrum number the previous SpectrumValue stays and is shown again.
void TOutputValueDia::CalcValues()
{
    TOutputValueSettings& s = OutputValueSettings();
    const double x1 = s.ParamKind == 19 ? s.PositionX : s.RangeX1;
    const double x2 = s.ParamKind == 19 ? s.PositionX : s.RangeX2;
    const int n = view_.Frame_SpekNummer;
    if (n >= 0 && static_cast<std::size_t>(n) < view_.Spektren.size())
        s.SpectrumValue = CalcOutputValue(*view_.Spektren[static_cast<std::size_t>(n)], s.ParamKind, view_.Achsen, x1, x2);
    lParamValue->setText(QString::fromStdString(formatF(s.SpectrumValue, 5, 4)));
    lOutputValue->setText(QString::fromStdString(formatF(MappedOutputValue(s.SpectrumValue), 5, 4)));
}

// Copies code and both limits from one row so that they cannot drift apart: row 7 stores code 0
// with -5 and 5. With nothing selected the settings stay as they are.
void TOutputValueDia::SetRangeFromList()
{
    const int i = aocb_MC_OutputRange->currentIndex();
    if (i < 0)
        return;
    McDaqSettings().RangeCode = Ranges[i].code;
    OutputValueSettings().OutLow = Ranges[i].low;
    OutputValueSettings().OutHigh = Ranges[i].high;
}

void TOutputValueDia::send()
{
    if (Starting)
        return;
    CalcValues();
    McDaqOutputValue();
}

// Serves all five number edits and tells them apart by pointer. The value is stored even while
// Starting is set; FormActivate relies on this when it calls the handler for each edit.
void TOutputValueDia::ae_Change(QDoubleSpinBox* edit, double value)
{
    TOutputValueSettings& s = OutputValueSettings();
    if (edit == ae_range1)
        s.RangeX1 = value;
    else if (edit == ae_range2)
        s.RangeX2 = value;
    else if (edit == ae_position)
        s.PositionX = value;
    else if (edit == aeMapping_In1)
        s.MapIn1 = value;
    else if (edit == aeMapping_In2)
        s.MapIn2 = value;
    send();
}

void TOutputValueDia::aocbSpectra_ListChange(int index)
{
    view_.Frame_SpekNummer = index;
    send();
}

void TOutputValueDia::aocb_ParmTypeChange(int index)
{
    if (index < 0)
        return;
    const bool position = index == 0;
    ae_position->setVisible(position);
    ae_range1->setVisible(!position);
    ae_range2->setVisible(!position);
    // Has to be stored before the limits are set below, since each changed limit calls ae_Change
    // and so calculates with this kind.
    OutputValueSettings().ParamKind = Parameters[index].kind;
    // The mapping follows the axis of the parameter's group when the group changes.
    const bool suffixed = !aeMapping_In1->suffix().isEmpty();
    // A suffix still present means the limits were x positions. Going from kind 12 to 17 therefore
    // loads the y axis limits, while going from 16 to 17 keeps limits the user may have typed.
    if (Parameters[index].fromYAxis && suffixed) {
        aeMapping_In1->setValue(yMin());
        aeMapping_In2->setValue(yMax());
    } else if (!Parameters[index].fromYAxis && !suffixed) {
        aeMapping_In1->setValue(xMin());
        aeMapping_In2->setValue(xMax());
    }
    // Only now may the suffix change, as the test above needs the old one.
    setMappingSuffix();
    send();
}

void TOutputValueDia::aocbOutputDeviceChange(int index)
{
    if (Starting)
        return;
    TOutputValueSettings& s = OutputValueSettings();
    s.OutputDevice = index;
    if (index == 0) {
        apMeasComp->show();
        aocb_MC_channel->setCurrentIndex(McDaqSettings().Channel);
        selectRangeCode();
    }
    std::string name;
    s.DeviceReady = McDaqInitBoard(s.OutputDevice, name);
    if (s.DeviceReady) {
        lDeviceName->setText("device name: " + QString::fromStdString(name));
        if (index == 0)
            selectRangeCode();
    } else {
        ShowMessage(NoOutputBoardText);
        // This does not emit activated, so the handler is not entered again.
        aocbOutputDevice->setCurrentIndex(-1);
        apMeasComp->hide();
    }
    CalcValues();
    McDaqOutputValue();
}

} // namespace ardeno
