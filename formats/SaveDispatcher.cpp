/*
 * Picks the writer for a file name by its extension and runs it once the request meets that
 * format's needs. SaveSpectrumListToFile looks up the row in the formats table, checks its flags
 * against the view and the list, and passes list, name and view on as one SaveRequest. The small
 * write functions adapt that request to each format's own save function and rely on those checks
 * when they dereference the chart or the axes. A refusal leaves as an Error before a writer has
 * started.
 */
#include "formats/SaveDispatcher.h"

#include "formats/FossNirFile.h"
#include "formats/JcampWriter.h"
#include "formats/MRUListing.h"
#include "formats/Morlix32File.h"
#include "formats/SpcWriter.h"
#include "formats/SpectrumChoice.h"
#include "formats/TextExports.h"
#include "formats/TqdFile.h"

#include "core/Axes.h"
#include "core/Errors.h"
#include "core/Options.h"
#include "core/Text.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartExport.h"

#include <QString>

#include <vector>

namespace ardeno {

namespace {

// The pointers are borrowed from the list, in its order, so they hold only while its records live.
std::vector<const Spek_Type*> records(const SpekList& list)
{
    std::vector<const Spek_Type*> r;
    r.reserve(list.size());
    for (const SpekPtr& p : list)
        r.push_back(p.get());
    return r;
}

void writeTqd(const SaveRequest& r) { SaveTqdListFile(r.list, r.fileName); }

void writeSpv(const SaveRequest& r) { SaveMorlix32SpvFile(r.list, r.fileName); }

void writeNir(const SaveRequest& r) { SaveFossNirFile(records(r.list), r.fileName, *r.view.achsen); }

void writeCsv(const SaveRequest& r) { SaveCsvFile(records(r.list), r.fileName); }

void writeDat(const SaveRequest& r)
{
    // The x range of the table is the chart's bottom axis as drawn now.
    platform::chart::Chart& chart = *r.view.chart;
    // Comes before the limits are read, so that minimum and maximum reflect the current state of
    // the axis.
    chart.updateCache();
    SaveDatFile(records(r.list), r.fileName, *r.view.achsen, chart.bottomAxis().minimum(),
                chart.bottomAxis().maximum(), options().ASCII_Schrittweite);
}

// One spectrum of the list, picked by the user when there are several; a cancelled choice
// writes nothing.
void writeSpc(const SaveRequest& r)
{
    if (const int k = ChooseSpectrum(r.list); k >= 0)
        SaveSpcFile(*r.list[static_cast<std::size_t>(k)], r.fileName, *r.view.achsen);
}

void writeJcamp(const SaveRequest& r)
{
    if (const int k = ChooseSpectrum(r.list); k >= 0)
        SaveJcampFile(*r.list[static_cast<std::size_t>(k)], r.fileName, *r.view.achsen);
}

// PNG 2000 x 1000 pixels; BMP, EPS, PDF, SVG, EMF and WMF at the chart's size.
void writeImage(const SaveRequest& r) { platform::chart::saveChartImage(*r.view.chart, QString::fromStdString(r.fileName)); }

// Extensions stand in upper case because saveExtension upper-cases the text they are compared
// with; a lower-case row would never match. A writer that dereferences chart or achsen must have
// its view flag set, since nothing else checks them for null.
constexpr SaveFormat formats[] = {
    // extension, writer, needs the view, needs spectra, recent file
    {"SPV", writeSpv, false, true, true},
    {"DAT", writeDat, true, true, false},
    {"CSV", writeCsv, false, true, false},
    {"BMP", writeImage, true, false, false},
    {"WMF", writeImage, true, false, false},
    {"PNG", writeImage, true, false, false},
    {"SPC", writeSpc, true, true, false},
    {"DX", writeJcamp, true, true, false},
    {"EMF", writeImage, true, false, false},
    {"EPS", writeImage, true, false, false},
    {"PDF", writeImage, true, false, false},
    {"SVG", writeImage, true, false, false},
    {"TQD", writeTqd, false, true, true},
    {"QEL", writeTqd, false, true, true},
    {"NIR", writeNir, true, true, false},
};

[[noreturn]] void refuse(const std::string& fileName, std::string_view why)
{
    throw Error("\"" + fileName + "\" " + std::string(NotSavedText) + " " + std::string(why));
}

} // namespace

std::span<const SaveFormat> saveFormats() { return formats; }

// Only a dot behind the last "/" counts: "a.b/c" gives an empty text, "a.b/c.d.spc" gives "SPC".
std::string saveExtension(std::string_view fileName)
{
    const std::size_t slash = fileName.rfind('/');
    const std::string_view part = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = part.rfind('.');
    return dot == std::string_view::npos ? std::string() : asciiUpper(part.substr(dot + 1));
}

// The result points into the static table, so callers may keep it; null means that no row matches,
// as for a name without an extension.
const SaveFormat* saveFormatOf(std::string_view fileName)
{
    const std::string ext = saveExtension(fileName);
    for (const SaveFormat& f : formats)
        if (f.extension == ext)
            return &f;
    return nullptr;
}

void SaveSpectrumListToFile(SpekList& list, const std::string& fileName, const SaveView& view, TMRUList* recentFiles)
{
    const SaveFormat* format = saveFormatOf(fileName);
    if (!format)
        refuse(fileName, UnknownSaveFormatText);
    if (!format->writer)
        refuse(fileName, NoWriterText);
    if (format->needsView && !(view.chart && view.achsen && view.spektren))
        refuse(fileName, NoSpectraViewText);
    if (format->needsSpectra && list.empty())
        refuse(fileName, NoSpectraToSaveText);
    // The recent list is touched only after the writer has returned, so a save that throws adds no
    // entry.
    format->writer(SaveRequest{list, fileName, view});
    if (format->recentFile && recentFiles)
        recentFiles->Add(fileName);
}

} // namespace ardeno
