// Printing a spectra view: the chart over the whole page, as a numbered print job.

#include "view/SpectraFrame.h"

#include "core/Edition.h"
#include "core/Prompts.h"
#include "platform/PrintJobs.h"
#include "platform/chart/ChartExport.h"

#include <QPrinter>

namespace ardeno {

// Hands out a reference, so the increment in PrintChartJob changes the counter the platform layer
// holds.
int& PrintJobCounter()
{
    return platform::PrintJobCounter();
}

bool PrintChartJob(platform::chart::Chart& chart, QPrinter& printer, const QString& queue, const std::string& product)
{
    if (!platform::waitForFreePrinter(queue)) {
        ShowMessage(PrinterBusyText);
        return false;
    }
    // The number is taken only after waitForFreePrinter succeeds, so a refused job uses none up;
    // with the counter at 4, this job prints as 5.
    const int job = ++PrintJobCounter();
    platform::chart::printChartJob(chart, printer,
                                   QString::fromStdString(product) + " print job No.. " + QString::number(job));
    return true;
}

void TFrameSpectra::Print(QPrinter& printer, const QString& queue)
{
    PrintChartJob(*SpectraChart, printer, queue, editionConstants().ProductName);
}

} // namespace ardeno
