/*
 * Builds two dialogs that edit axis settings of a spectra view: one for the titles of both axes,
 * one for the bounds of a single axis. The constructors fill the edits from the view's Achsen, the
 * second also from the program options, and Apply() writes back to the same places. Both hold the
 * view in a QPointer, so Apply() does nothing once the view is gone. Closing the titles dialog
 * applies the text, while closing the bounds dialog drops what was not applied.
 */
#include "view/AxisDialogs.h"

#include "core/Options.h"
#include "core/Spectrum.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartParts.h"
#include "view/DialogSupport.h"
#include "view/SpectraFrame.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cfloat>
#include <utility>

namespace ardeno {

namespace {

// The returned layout has no parent until the caller adds it to its own. Close ends in reject(),
// which calls the virtual done().
QHBoxLayout* applyAndClose(QDialog& dialog, QPushButton*& apply, QPushButton*& close)
{
    auto* buttons = new QHBoxLayout;
    apply = new QPushButton("Apply", &dialog);
    apply->setObjectName("ApplyButton");
    close = new QPushButton("Close", &dialog);
    close->setObjectName("CloseButton");
    buttons->addWidget(apply);
    buttons->addStretch(1);
    buttons->addWidget(close);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    return buttons;
}

} // namespace

// ---- titles -------------------------------------------------------------------------------

TCustomAxisTitlesDia::TCustomAxisTitlesDia(TFrameSpectra& view, QWidget* parent) : QDialog(parent), view_(&view)
{
    setObjectName("CustomAxisTitlesDia");
    setWindowTitle(axistext::TitlesCaption);
    applyDialogStyle(*this);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    aeYTitle = new QLineEdit(axistext::Unset, this);
    aeYTitle->setObjectName("aeYTitle");
    aeXTitle = new QLineEdit(axistext::Unset, this);
    aeXTitle->setObjectName("aeXTitle");
    form->addRow("y axis:", aeYTitle);
    form->addRow("x axis:", aeXTitle);
    layout->addLayout(form);
    layout->addLayout(applyAndClose(*this, ApplyButton, CloseButton));
    connect(ApplyButton, &QPushButton::clicked, this, &TCustomAxisTitlesDia::Apply);
    if (!view.Achsen.XString.empty())
        aeXTitle->setText(QString::fromStdString(view.Achsen.XString));
    if (!view.Achsen.YString.empty())
        aeYTitle->setText(QString::fromStdString(view.Achsen.YString));
}

void TCustomAxisTitlesDia::Apply()
{
    if (!view_)
        return;
    const auto edited = [](const QLineEdit& e) { return !e.text().isEmpty() && e.text() != axistext::Unset; };
    if (edited(*aeXTitle))
        view_->Achsen.XString = aeXTitle->text().toStdString();
    if (edited(*aeYTitle))
        view_->Achsen.YString = aeYTitle->text().toStdString();
    // The titles are stored in any case, but Setachsen() runs only when one of these two flags is
    // set.
    if (view_->Achsen.XandereBeschriftung || view_->Achsen.YandereBeschriftung)
        view_->Setachsen();
}

// accept() and reject() both come through here. Apply() runs before the base call, so receivers of
// finished() already find the new titles in the view.
void TCustomAxisTitlesDia::done(int result)
{
    // Closing in any way keeps what was typed.
    Apply();
    QDialog::done(result);
}

// ---- boundaries ---------------------------------------------------------------------------

TCustomAxisBoundariesDia::TCustomAxisBoundariesDia(TFrameSpectra& view, int achse, QWidget* parent)
    : QDialog(parent), Achse(achse), view_(&view)
{
    setObjectName("CustomAxisBoundariesDia");
    setWindowTitle(axistext::BoundariesCaption);
    applyDialogStyle(*this);
    auto* layout = new QVBoxLayout(this);
    agbRange = new QGroupBox(this);
    agbRange->setObjectName("agbRange");
    auto* form = new QFormLayout(agbRange);
    const auto edit = [this](const char* name) {
        auto* e = new QDoubleSpinBox(agbRange);
        e->setObjectName(name);
        // Values are rounded to these 3 decimals, so Apply() stores the rounded bounds. The range
        // must be widened before a value is set, as the default of 0 to 99.99 would clip it.
        e->setDecimals(3);
        e->setRange(-DBL_MAX, DBL_MAX);
        return e;
    };
    aeFrom = edit("aeFrom");
    aeTo = edit("aeTo");
    form->addRow("from: ", aeFrom);
    form->addRow("to:", aeTo);
    layout->addWidget(agbRange);
    aocbAllViews = new QCheckBox("use for all views", this);
    aocbAllViews->setObjectName("aocbAllViews");
    layout->addWidget(aocbAllViews);
    layout->addLayout(applyAndClose(*this, ApplyButton, CloseButton));
    connect(ApplyButton, &QPushButton::clicked, this, &TCustomAxisBoundariesDia::Apply);

    const ProgramOptions& o = options();
    const Achsdata& a = view.Achsen;
    const bool x = Achse == 0;
    agbRange->setTitle(x ? "x axis range" : "y axis range");
    if (x) {
        const QString suffix = " " + QString::fromStdString(xUnitName(a.XTyp));
        aeFrom->setSuffix(suffix);
        aeTo->setSuffix(suffix);
    }
    // The view's own bounds come first and are replaced by stored ones. Only in a zoomed view does
    // a bound that is still 0 take the current end of the axis. With MinX 0, nothing stored and
    // the axis starting at 350, the edit shows 350; a stored start of 200 would win.
    double from = x ? a.MinX : a.MinY, to = x ? a.MaxX : a.MaxY;
    aocbAllViews->setChecked(x ? o.AllViewsX : o.AllViewsY);
    // Stored bounds of 0 are unset.
    if (const double stored = x ? o.Plot_LayOut_CustBoundXStart : o.Plot_LayOut_CustBoundYStart; stored != 0)
        from = stored;
    if (const double stored = x ? o.Plot_LayOut_CustBoundXEnd : o.Plot_LayOut_CustBoundYEnd; stored != 0)
        to = stored;
    if (view.Zoomed) {
        const platform::chart::ChartAxis& axis = x ? view.SpectraChart->bottomAxis() : view.SpectraChart->leftAxis();
        if (from == 0)
            from = axis.minimum();
        if (to == 0)
            to = axis.maximum();
    }
    aeFrom->setValue(from);
    aeTo->setValue(to);
}

void TCustomAxisBoundariesDia::Apply()
{
    if (!view_)
        return;
    double from = aeFrom->value(), to = aeTo->value();
    // Reversed input is accepted: 700 to 400 is stored as 400 to 700, while the edits keep what
    // was typed.
    if (from > to)
        std::swap(from, to);
    ProgramOptions& o = options();
    Achsdata& a = view_->Achsen;
    if (Achse == 0) {
        a.MinX = from;
        a.MaxX = to;
        // The bounds go into the options even when the box is not checked, and the next dialog for
        // this axis starts from them.
        o.AllViewsX = aocbAllViews->isChecked();
        o.Plot_LayOut_CustBoundXStart = from;
        o.Plot_LayOut_CustBoundXEnd = to;
    } else {
        a.MinY = from;
        a.MaxY = to;
        o.AllViewsY = aocbAllViews->isChecked();
        o.Plot_LayOut_CustBoundYStart = from;
        o.Plot_LayOut_CustBoundYEnd = to;
    }
    // Without Locked the new bounds are only stored and no command is run from here.
    if (a.Locked)
        spectraViewHost().runCommand("ActionZoomReset");
}

} // namespace ardeno
