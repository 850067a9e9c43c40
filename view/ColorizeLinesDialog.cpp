/*
 * Edits the shared colorizeSettings() that map a property of each spectrum to a line colour, and
 * shows the result for one spectrum before it is applied. Activate loads the settings into the
 * controls; from then on each handler stores its change first, then refreshes visibility through
 * applyControlStates where needed, and ends in UpdatePreview. UpdatePreview works on a resolved
 * copy of the settings and writes back the automatic bounds. Changes go straight into the
 * settings, so closing the dialog does not take them back. The lines themselves are recoloured by
 * a command that ApplyClick runs.
 */
#include "view/ColorizeLinesDialog.h"

#include "view/DialogSupport.h"
#include "view/SpectraFrame.h"
#include "view/SpectraListEdits.h"

#include "core/Numbers.h"
#include "platform/Colors.h"
#include "platform/chart/Chart.h"
#include "platform/ribbon/ColorSelector.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace ardeno {

using platform::fromQColor;
using platform::toQColor;

// Turns a stored kind into its row in the parameter list; the list's handler in wire() does the
// reverse. A kind that is not in the table falls back to row 0.
int colorizeParamIndex(int kind)
{
    const auto it = std::find(ColorizeParamKinds.begin(), ColorizeParamKinds.end(), kind);
    return it == ColorizeParamKinds.end() ? 0 : static_cast<int>(it - ColorizeParamKinds.begin());
}

// Derives what is shown and enabled from the settings alone, without touching a widget, so the
// rules can be checked without a dialog.
ColorizeControlStates colorizeControlStates(const ColorizeSettings& s)
{
    ColorizeControlStates c;
    c.positionVisible = colorizeKindAtX(s.ParamKind);
    // Position and range exclude each other, and kinds 9, 10 and 11 use neither of them.
    c.rangeVisible = !c.positionVisible && s.ParamKind != 9 && s.ParamKind != 10 && s.ParamKind != 11;
    // For these two kinds the value edits carry the unit of the x axis.
    c.valueSuffix = s.ParamKind == 12 || s.ParamKind == 21;
    c.midVisible = s.ColourStyle == 1;
    // Styles 0 and 1 are the two gradients built from chosen colours; the rainbow styles have no
    // end colours to pick.
    c.minColourVisible = c.maxColourVisible = s.ColourStyle == 0 || s.ColourStyle == 1;
    c.minEditEnabled = s.MinType == 1;
    c.maxEditEnabled = s.MaxType == 1;
    // A midpoint number is the user's only while both ends are numbers.
    c.midEditEnabled = s.MidType == 0 || (s.MinType == 1 && s.MaxType == 1);
    return c;
}

// Paints the gradient from left to right, one colour per pixel column. The fraction is (x + 1) /
// width: at a width of 160 the first column shows 1/160 and the last exactly 1.
QImage colorizePreview(const ColorizeSettings& s, QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    const int width = size.width();
    for (int x = 0; x < width; ++x) {
        const QColor colour = toQColor(colorizeFractionColour(s, double(x + 1) / width));
        for (int y = 0; y < size.height(); ++y)
            image.setPixelColor(x, y, colour);
    }
    return image;
}

namespace {

QDoubleSpinBox* floatEdit(const char* name, QWidget* parent)
{
    auto* e = new QDoubleSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDecimals(3);
    // A QDoubleSpinBox otherwise accepts only 0 to 99.99 and would clamp values outside that.
    e->setRange(-1e12, 1e12);
    // valueChanged then waits until the entry is finished instead of firing at every keystroke, so
    // a half-typed number is not stored.
    e->setKeyboardTracking(false);
    return e;
}

// Several handlers store the chosen index directly as the setting, so the order of the items is
// part of what the settings mean.
QComboBox* list(const char* name, const QStringList& items, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

QLabel* label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

} // namespace

// Builds the controls, then connects them, then loads the settings; the Starting flag keeps that
// first load from being taken for user input.
TColorizeLinesDia::TColorizeLinesDia(TFrameSpectra& view, QWidget* parent) : QDialog(parent), view_(&view)
{
    setObjectName("ColorizeLinesDia");
    applyDialogStyle(*this);
    setWindowTitle("colorize spectrum lines based on property");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    lbSpectra = new QListWidget(this);
    lbSpectra->setObjectName("lbSpectra");
    lbSpectra->setToolTip("Select spectrum for processing");
    top->addWidget(lbSpectra, 1);

    auto* param = new QVBoxLayout;
    param->addWidget(label("Select a parameter, define a position/ range:", this));
    lbParameter = new QListWidget(this);
    lbParameter->setObjectName("lbParameter");
    // The row is used as an index into ColorizeParamKinds, so these texts must stay in the order
    // of that table.
    lbParameter->addItems({"y value at", "min. value", "max. value", "average (y values)", "std. dev. (y values)",
                           "area under curve", "peak position", "center of gravity", "time stamp", "concentration",
                           "(exc.) wavelength"});
    param->addWidget(lbParameter);
    auto* where = new QHBoxLayout;
    aePosition = floatEdit("aePosition", this);
    aeRange1 = floatEdit("aeRange1", this);
    aeRange2 = floatEdit("aeRange2", this);
    where->addWidget(aePosition);
    where->addWidget(label("between", this));
    where->addWidget(aeRange1);
    where->addWidget(label("and", this));
    where->addWidget(aeRange2);
    param->addLayout(where);
    top->addLayout(param, 1);

    auto* result = new QGroupBox("resulting colour", this);
    result->setObjectName("gbResultingColour");
    result->setToolTip("for the spectrum selected above");
    auto* resultLayout = new QVBoxLayout(result);
    resultLayout->addWidget(label("spectrum value:", result));
    lblParamValue = label("--", result);
    lblParamValue->setObjectName("lblParamValue");
    resultLayout->addWidget(lblParamValue);
    pnlResultColour = new QLabel(result);
    pnlResultColour->setObjectName("pnlResultColour");
    pnlResultColour->setMinimumSize(60, 24);
    // A label does not paint its background by default; without this the Window colour set in
    // UpdatePreview would not show.
    pnlResultColour->setAutoFillBackground(true);
    resultLayout->addWidget(pnlResultColour);
    top->addWidget(result);
    layout->addLayout(top, 1);

    auto* style = new QHBoxLayout;
    style->addWidget(label("coloring style:", this));
    // Items 0 to 3 are the values of ColourStyle.
    aocbColourStyle = list("aocbColourStyle", {"2-color gradient", "3-color gradient", "rainbow palette", "inverted rainbow"}, this);
    style->addWidget(aocbColourStyle);
    style->addWidget(label("preview:", this));
    imgPreview = new QLabel(this);
    imgPreview->setObjectName("imgPreview");
    imgPreview->setToolTip("colour gradient");
    // UpdatePreview draws its image at this size, so the gradient is 160 columns wide.
    imgPreview->setFixedSize(160, 18);
    style->addWidget(imgPreview);
    layout->addLayout(style);

    layout->addWidget(label("Define value range and colour palette for colorizing the spectra:", this));
    auto* range = new QGroupBox(this);
    range->setObjectName("gbValueRange");
    auto* grid = new QGridLayout(range);
    grid->addWidget(label("type:", range), 1, 0);
    grid->addWidget(label("value:", range), 2, 0);
    grid->addWidget(label("colour:", range), 3, 0);
    grid->addWidget(label("Minimum:", range), 0, 1);
    lblMidpoint = label("Midpoint:", range);
    lblMidpoint->setObjectName("lblMidpoint");
    grid->addWidget(lblMidpoint, 0, 2);
    grid->addWidget(label("Maximum:", range), 0, 3);
    // In the two end lists index 0 means the bound is computed and 1 that the user types it; in
    // the middle list 0 is a percentage and 1 a number.
    aocbMinType = list("aocbMinType", {"lowest value", "number"}, range);
    aocbMidType = list("aocbMidType", {"percent", "number"}, range);
    aocbMaxType = list("aocbMaxType", {"highest value", "number"}, range);
    aeMinValue = floatEdit("aeMinValue", range);
    aeMidValue = floatEdit("aeMidValue", range);
    aeMaxValue = floatEdit("aeMaxValue", range);
    aocsMinColour = new platform::ColorSelector("aocsMinColour", {}, range);
    aocsMidColour = new platform::ColorSelector("aocsMidColour", {}, range);
    aocsMaxColour = new platform::ColorSelector("aocsMaxColour", {}, range);
    // Column 0 holds the row captions, so minimum, midpoint and maximum take columns 1 to 3 under
    // their headings in row 0.
    int column = 1;
    for (auto [type, value, colour] : {std::tuple{aocbMinType, aeMinValue, aocsMinColour},
                                       std::tuple{aocbMidType, aeMidValue, aocsMidColour},
                                       std::tuple{aocbMaxType, aeMaxValue, aocsMaxColour}}) {
        grid->addWidget(type, 1, column);
        grid->addWidget(value, 2, column);
        grid->addWidget(colour, 3, column);
        ++column;
    }
    layout->addWidget(range);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnApply = new QPushButton("Apply", this);
    btnApply->setObjectName("btnApply");
    btnApply->setDefault(true);
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    btnClose->setAutoDefault(false);
    bottom->addWidget(btnApply);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    wire();
    Activate();
}

// Shows a value without emitting valueChanged, so a number placed by the program is not stored as
// an edit. The edit rounds to three decimals, while the setting behind it keeps its full
// precision.
void TColorizeLinesDia::setValue(QDoubleSpinBox* edit, double value)
{
    const QSignalBlocker block(edit);
    edit->setValue(value);
}

// Loads everything again at each show, since settings and spectra may have changed while the
// dialog was hidden. This also moves the selection back to the first spectrum.
void TColorizeLinesDia::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Activate();
}

void TColorizeLinesDia::Activate()
{
    TFrameSpectra* view = view_;
    if (!view)
        return;
    // Handlers that test this flag ignore the changes made while the controls are being filled.
    Starting = true;
    const ColorizeSettings& cs = colorizeSettings();
    // What every edit shows: the settings, or in place of those not set the defaults.
    const ColorizeSettings shown = resolvedColorizeSettings(*view, cs);
    lbParameter->setCurrentRow(colorizeParamIndex(cs.ParamKind));
    setValue(aeRange1, shown.Range1);
    setValue(aeRange2, shown.Range2);
    setValue(aePosition, shown.Position);
    // A stored style outside 0 to 3 shows as the nearest valid entry instead of leaving the box
    // empty.
    aocbColourStyle->setCurrentIndex(std::clamp(cs.ColourStyle, 0, 3));
    aocbMinType->setCurrentIndex(cs.MinType == 1 ? 1 : 0);
    aocbMidType->setCurrentIndex(cs.MidType == 1 ? 1 : 0);
    aocbMaxType->setCurrentIndex(cs.MaxType == 1 ? 1 : 0);
    setValue(aeMinValue, shown.MinValue);
    setValue(aeMaxValue, shown.MaxValue);
    // One edit serves two settings: the percentage for type 0 and the number for type 1.
    setValue(aeMidValue, cs.MidType == 0 ? cs.MidPercent : shown.MidNumber);
    aocsMinColour->setColor(toQColor(cs.MinColour));
    aocsMidColour->setColor(toQColor(cs.MidColour));
    aocsMaxColour->setColor(toQColor(cs.MaxColour));
    {
        // With signals blocked the row handler does not run, so Frame_SpekNummer is set by hand
        // below to match the first row.
        const QSignalBlocker block(lbSpectra);
        lbSpectra->clear();
        for (const SpekPtr& s : view->Spektren)
            lbSpectra->addItem(QString::fromStdString(s->Text1.str()));
        if (lbSpectra->count() > 0) {
            lbSpectra->setCurrentRow(0);
            lbSpectra->setFocus();
            view->Frame_SpekNummer = 0;
        }
    }
    applyControlStates();
    Starting = false;
    PaletteBitmap = QImage(imgPreview->size(), QImage::Format_RGB888);
    UpdatePreview();
}

// Brings visibility, units and enabling in line with the stored settings, not with the controls. A
// handler must therefore store its change before calling this.
void TColorizeLinesDia::applyControlStates()
{
    const ColorizeSettings& cs = colorizeSettings();
    const ColorizeControlStates c = colorizeControlStates(cs);
    aePosition->setVisible(c.positionVisible);
    for (QDoubleSpinBox* e : {aeRange1, aeRange2})
        e->setVisible(c.rangeVisible);
    const TFrameSpectra* view = view_;
    // The leading space separates number and unit. Without a view there is no axis to ask, and the
    // suffix stays empty.
    const QString unit = view ? " " + QString::fromStdString(xUnitName(view->Achsen.XTyp)) : QString();
    for (QDoubleSpinBox* e : {aePosition, aeRange1, aeRange2})
        e->setSuffix(unit);
    aeMinValue->setSuffix(c.valueSuffix ? unit : QString());
    aeMaxValue->setSuffix(c.valueSuffix ? unit : QString());
    // The midpoint edit holds a percentage unless its type is number, so the axis unit would be
    // wrong for it then.
    aeMidValue->setSuffix(c.valueSuffix && cs.MidType == 1 ? unit : QString());
    for (QWidget* w : std::initializer_list<QWidget*>{lblMidpoint, aocbMidType, aeMidValue, aocsMidColour})
        w->setVisible(c.midVisible);
    aocsMinColour->setVisible(c.minColourVisible);
    aocsMaxColour->setVisible(c.maxColourVisible);
    aeMinValue->setEnabled(c.minEditEnabled);
    aeMaxValue->setEnabled(c.maxEditEnabled);
    aeMidValue->setEnabled(c.midEditEnabled);
}

void TColorizeLinesDia::wire()
{
    // Connects one edit to one setting; store is a small function that writes the value to its
    // field. The settings are fetched at each change rather than captured.
    const auto edited = [this](QDoubleSpinBox* edit, auto store) {
        connect(edit, &QDoubleSpinBox::valueChanged, this, [this, store](double v) {
            if (Starting)
                return;
            store(colorizeSettings(), v);
            UpdatePreview();
        });
    };
    edited(aePosition, [](ColorizeSettings& s, double v) { s.Position = v; });
    edited(aeRange1, [](ColorizeSettings& s, double v) { s.Range1 = v; });
    edited(aeRange2, [](ColorizeSettings& s, double v) { s.Range2 = v; });
    edited(aeMinValue, [](ColorizeSettings& s, double v) { s.MinValue = v; });
    edited(aeMaxValue, [](ColorizeSettings& s, double v) { s.MaxValue = v; });
    // The target is chosen when the edit changes, so the same control writes to MidNumber or
    // MidPercent depending on the current type.
    edited(aeMidValue, [](ColorizeSettings& s, double v) { (s.MidType == 1 ? s.MidNumber : s.MidPercent) = v; });
    // Each selector is paired with a pointer to the member it sets, so one handler body serves all
    // three colours.
    for (auto [selector, field] : {std::pair{aocsMinColour, &ColorizeSettings::MinColour},
                                   std::pair{aocsMidColour, &ColorizeSettings::MidColour},
                                   std::pair{aocsMaxColour, &ColorizeSettings::MaxColour}})
        connect(selector, &platform::ColorSelector::colorSelected, this, [this, field](const QColor& c) {
            colorizeSettings().*field = fromQColor(c);
            UpdatePreview();
        });
    connect(lbParameter, &QListWidget::currentRowChanged, this, [this](int row) {
        if (Starting || row < 0 || row >= int(ColorizeParamKinds.size()))
            return;
        colorizeSettings().ParamKind = ColorizeParamKinds[std::size_t(row)];
        applyControlStates();
        UpdatePreview();
    });
    connect(lbSpectra, &QListWidget::currentRowChanged, this, [this](int row) {
        // Rows were filled in the order of Spektren, so the row is also the spectrum's index in
        // the view.
        if (TFrameSpectra* view = view_; view && row >= 0) {
            view->Frame_SpekNummer = row;
            if (!Starting)
                UpdatePreview();
        }
    });
    // activated fires only for a choice by the user, not for setCurrentIndex(), so the combo boxes
    // need no test of Starting.
    connect(aocbColourStyle, &QComboBox::activated, this, [this](int index) {
        colorizeSettings().ColourStyle = index;
        applyControlStates();
        UpdatePreview();
    });
    connect(aocbMinType, &QComboBox::activated, this, [this](int index) {
        colorizeSettings().MinType = index;
        applyControlStates();
        UpdatePreview();
    });
    connect(aocbMaxType, &QComboBox::activated, this, [this](int index) {
        colorizeSettings().MaxType = index;
        applyControlStates();
        UpdatePreview();
    });
    connect(aocbMidType, &QComboBox::activated, this, [this](int index) {
        ColorizeSettings& cs = colorizeSettings();
        cs.MidType = index;
        if (index == 0) {
            setValue(aeMidValue, cs.MidPercent);
        } else {
            // A midpoint of -1 counts as not chosen yet and starts halfway between the ends: 2 and
            // 10 give 6. A number chosen earlier is kept.
            if (cs.MidNumber == -1)
                cs.MidNumber = (aeMinValue->value() + aeMaxValue->value()) / 2;
            setValue(aeMidValue, cs.MidNumber);
        }
        applyControlStates();
        UpdatePreview();
    });
    connect(btnApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Recomputes the automatic bounds, the selected spectrum's value and its colour, and the gradient.
// The bounds come first because value and colour are worked out from the same resolved copy.
void TColorizeLinesDia::UpdatePreview()
{
    TFrameSpectra* view = view_;
    if (!view)
        return;
    ColorizeSettings& cs = colorizeSettings();
    // Computed with what the edits show, also where a setting is not set yet.
    ColorizeSettings shown = resolvedColorizeSettings(*view, cs);
    updateAutomaticBounds(*view, shown);
    const bool autoMin = cs.MinType == 0, autoMax = cs.MaxType == 0;
    if (autoMin || autoMax) {
        if (autoMin) {
            // Automatic ends are written to the settings as well as shown, so the settings hold
            // the computed numbers. An end typed by the user is left untouched.
            cs.MinValue = shown.MinValue;
            setValue(aeMinValue, shown.MinValue);
        }
        if (autoMax) {
            cs.MaxValue = shown.MaxValue;
            setValue(aeMaxValue, shown.MaxValue);
        }
        // With at least one automatic end a midpoint number is taken over from the resolved copy,
        // which is why its edit is disabled in that case.
        if (cs.MidType == 1) {
            cs.MidNumber = shown.MidNumber;
            setValue(aeMidValue, shown.MidNumber);
        } else {
            setValue(aeMidValue, cs.MidPercent);
        }
    }
    // The view's number may point past the end: 7 with five spectra becomes 4. The inner max keeps
    // the upper limit at 0 for an empty view, since std::clamp needs a limit not below the lower
    // one.
    const int current = std::clamp(view->Frame_SpekNummer, 0, std::max(0, int(view->Spektren.size()) - 1));
    // An empty view has no spectrum to measure, so the value is 0 and the colour is the one that 0
    // maps to.
    paramvalue = view->Spektren.empty() ? 0 : colorizeValue(*view, shown, current);
    lblParamValue->setText(QString::fromStdString(formatF(paramvalue, 5, 4)));
    resultColour_ = colorizeColour(shown, paramvalue);
    QPalette palette = pnlResultColour->palette();
    palette.setColor(QPalette::Window, toQColor(resultColour_));
    pnlResultColour->setPalette(palette);
    PaletteBitmap = colorizePreview(shown, imgPreview->size());
    imgPreview->setPixmap(QPixmap::fromImage(PaletteBitmap));
}

void TColorizeLinesDia::ApplyClick()
{
    // Brings the automatic bounds in the settings up to date before the command runs.
    UpdatePreview();
    TFrameSpectra* view = view_;
    if (!view)
        return;
    // The flag is cleared before the command starts. The dialog stays open afterwards, so other
    // settings can be tried.
    view->ColorizeByProperties = false;
    spectraViewHost().runCommand("ActionColorizeLines");
}

} // namespace ardeno
