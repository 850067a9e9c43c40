// Printing a spectra view: the chart over the whole page, as a numbered print job.

#include "view/SpectraFrame.h"

#include "core/Edition.h"
#include "platform/chart/ChartExport.h"

#include <QPrinter>

namespace ardeno {

int& PrintJobCounter()
{
    static int counter = 0;
    return counter;
}

void TFrameSpectra::Print(QPrinter& printer)
{
    const int job = ++PrintJobCounter();
    printer.setDocName(QString::fromStdString(editionConstants().ProductName) + " print job No.. " +
                       QString::number(job));
    platform::chart::printChart(*SpectraChart, printer);
}

} // namespace ardeno
