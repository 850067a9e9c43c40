/*
 * Gives dialogs a palette that fits the application style, marks the spectrum a dialog works on by
 * a thicker line, and builds edits for x bounds. The highlight keeps its state in the view's
 * Frame_SpekNummer, so successive calls, also from different dialogs, undo each other's marking.
 */
#include "view/DialogSupport.h"

#include "core/Options.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartParts.h"
#include "view/SpectraFrame.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QPalette>
#include <QWidget>

#include <cfloat>

namespace ardeno {

void applyDialogStyle(QWidget& dialog)
{
    if (isDarkStyle(options().AppStyle)) {
        QPalette pal = dialog.palette();
        const QColor dark(34, 34, 34), silver(192, 192, 192);
        for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
            pal.setColor(role, dark);
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            pal.setColor(role, silver);
        dialog.setPalette(pal);
    } else {
        // Set explicitly because the dialog may still carry the dark palette from an earlier call.
        dialog.setPalette(QApplication::palette());
    }
}

void HighlightSpectrum(TFrameSpectra& v, int index)
{
    platform::chart::Chart& chart = *v.SpectraChart;
    const int count = static_cast<int>(v.Spektren.size());
    auto setWidth = [&](int spectrum, bool highlight) {
        // The previous index may be stale after spectra were removed, or -1; such an index is
        // skipped.
        if (spectrum < 0 || spectrum >= count)
            return;
        // The view maps spectra to series, the flip window included (-1: not drawn).
        const int series = v.seriesOfSpectrum(spectrum);
        if (series < 0 || series >= chart.seriesCount())
            return;
        const Spek_Type& s = *v.Spektren[static_cast<std::size_t>(spectrum)];
        // The highlight is the dialog's, for the screen: pictures of the plot draw the normal pen.
        platform::chart::LineSeries& line = *chart.series(series);
        line.penWidth = highlight ? v.GlobalLineWidth + 2 : v.normalPenWidth(s);
        line.exportPenWidth = highlight ? v.normalPenWidth(s) : -1;
    };
    // The old line is reset before the new one is widened, so choosing the same spectrum again
    // leaves it highlighted.
    setWidth(v.Frame_SpekNummer, false);
    v.Frame_SpekNummer = index;
    setWidth(v.Frame_SpekNummer, true);
    chart.changed();
}

QDoubleSpinBox* boundEdit(QWidget* parent, const char* name)
{
    auto* e = new QDoubleSpinBox(parent);
    e->setObjectName(name);
    e->setDecimals(2);
    // The spin box default of 0 to 99.99 would clamp ordinary x values such as 500.
    e->setRange(-DBL_MAX, DBL_MAX);
    return e;
}

} // namespace ardeno
