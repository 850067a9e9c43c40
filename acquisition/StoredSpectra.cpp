// Dark, reference and blank spectra of the selected devices: taken from the current raw
// (dark, reference) or live (blank) record, shown in the live view and discarded; and the
// per-track lists of a multi-track camera read.

#include "acquisition/AcquisitionHost.h"
#include "acquisition/Measurement.h"

#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "view/SpectraFrame.h"

namespace ardeno {

namespace {

// The constants in which the three kinds of stored spectrum differ, so that updateStored and
// plotStored can share one body.
struct RoleInfo {
    int typ;
    const char* legend;      // "Dark Spectrum " ...
    std::size_t legendChars; // the legend's length with one device
    const char* nothingToView;
};

const RoleInfo& roleInfo(int role)
{
    // Indexed by the numeric value of Role without a check, so the order must match that enum. The
    // lengths leave 50 characters for the date: the dark legend has 14 characters of 64, the blank
    // one 15 of 65.
    static const RoleInfo infos[] = {
        {typ::AcqDark, "Dark Spectrum ", 64, "Nothing to view: no dark spectrum present"},
        {typ::AcqReference, "Ref. Spectrum ", 64, "Nothing to view: no reference spectrum present"},
        {typ::AcqBlank, "Blank Spectrum ", 65, "Nothing to view: no blank spectrum present"},
    };
    return infos[role];
}
} // namespace

// Gives each selected device its own slot in the list of the role. A filled slot is overwritten in
// place, so pointers to the record stay valid. The device handled last remains selected on return.
void TMeasurement::updateStored(Role role)
{
    const RoleInfo& info = roleInfo(static_cast<int>(role));
    SpekList& stored = role == Role::Dark ? DarkSpecList : role == Role::Reference ? RefSpecList : BlankSpecList;
    for (std::size_t k = 0; k < SelectedDevices.size() && k < stored.size(); ++k) {
        // Must come first, because RawSpec, LiveSpec and Spectrometer are read below for this
        // device.
        SelectDevice(k);
        // Dark and reference come from the raw spectrum, the blank from the processed one.
        const Spek_Type* source = role == Role::Blank ? LiveSpec : RawSpec;
        // A device without a source spectrum keeps what was stored for it before.
        if (!source)
            continue;
        // One device gives the plain legend, cut to its length. Several devices get a channel
        // prefix and no cut: DeviceIndex 1 yields "ch 2: Dark Spectrum " and the date.
        const std::string legend =
            SelectedDevices.size() <= 1
                ? std::string(utf8Left(info.legend + source->Datum.str(), info.legendChars))
                : "ch " + std::to_string(Spectrometer->DeviceIndex + 1) + ": " + info.legend + source->Datum.str();
        SpekPtr& entry = stored[k];
        if (entry) {
            // Only the fields listed here are renewed; the others keep the values of the first
            // copy. The point count is taken from the copied ordinates so that the two agree.
            Spek_Type& d = *entry;
            d.Text1 = legend;
            d.Datum = source->Datum;
            d.Text3 = "spectrometer name: " + Spectrometer->DeviceID;
            d.xachse = source->xachse;
            d.yachse = source->yachse;
            d.StartX = source->StartX;
            d.dX = source->dX;
            d.Typ = info.typ;
            d.OrdinatenWerte = source->OrdinatenWerte;
            d.AnzahlWerte = static_cast<std::int32_t>(d.OrdinatenWerte.size());
        } else {
            entry = CopySpek(*source, true);
            entry->Text1 = legend;
            entry->Typ = info.typ;
        }
        // The blank comes from a calibrated live spectrum already.
        if (role != Role::Blank && UseCalibration)
            calibrate(*entry);
    }
}

// Brings the stored spectra into the live view, reusing a device's curve where there is one.
// Without a live view nothing happens.
void TMeasurement::plotStored(Role role)
{
    const RoleInfo& info = roleInfo(static_cast<int>(role));
    SpekList& stored = role == Role::Dark ? DarkSpecList : role == Role::Reference ? RefSpecList : BlankSpecList;
    TFrameSpectra* view = liveView;
    if (!view)
        return;
    for (std::size_t k = 0; k < SelectedDevices.size() && k < stored.size(); ++k) {
        SelectDevice(k);
        const Spek_Type* x = stored[k].get();
        // A missing spectrum is reported for its own device and the remaining devices are still
        // plotted.
        if (!hasSpectrum(x)) {
            ShowMessage(info.nothingToView);
            continue;
        }
        // A negative index means that the view has no curve of this type for the device yet.
        const int q = DeviceCurveIndex(info.typ, Spectrometer->DeviceIndex);
        if (q < 0) {
            // The view gets a copy of its own, so freeing the stored spectrum later leaves the
            // curve intact.
            view->Spektren.push_back(CopySpek(*x, true));
            view->ChartAddSpectrum(view->Spektren.back().get(), false);
        } else {
            // Updating in place keeps the curve's position in the view, and fields not listed here
            // stay as they are.
            Spek_Type& c = *view->Spektren[static_cast<std::size_t>(q)];
            c.OrdinatenWerte = x->OrdinatenWerte;
            c.AnzahlWerte = static_cast<std::int32_t>(c.OrdinatenWerte.size());
            c.StartX = x->StartX;
            c.dX = x->dX;
            c.xachse = x->xachse;
            c.yachse = x->yachse;
            c.Text1 = x->Text1;
            c.Text2 = x->Text2;
            c.Text3 = x->Text3;
            c.Text4 = x->Text4;
            c.Datum = x->Datum;
            c.Methode = x->Methode;
            c.BelichtungsZeit = x->BelichtungsZeit;
            c.Wellenlaenge = x->Wellenlaenge;
        }
    }
    // Counted after the loop, so that the legends of newly added curves are refreshed too.
    const int count = static_cast<int>(view->Spektren.size());
    view->ReCalcPlotSpectra();
    for (int i = 0; i < count; ++i)
        view->UpdateChartLegende(i);
    SetStatusPanel(0, " " + std::to_string(count) + " Spectra");
    view->Setachsen();
    acquisitionHost().SetRibbons();
}

// Frees the spectra but keeps the length of the list, so a later updateStored still finds its
// slots. The role's current pointer is cleared as well, since it could otherwise refer to a freed
// record.
void TMeasurement::freeStored(Role role)
{
    SpekList& stored = role == Role::Dark ? DarkSpecList : role == Role::Reference ? RefSpecList : BlankSpecList;
    for (std::size_t k = stored.size(); k-- > 0;)
        FreeSpek(stored[k]);
    (role == Role::Dark ? DarkSpec : role == Role::Reference ? RefSpec : BlankSpec) = nullptr;
}

void TMeasurement::UpdateDarkSpec() { updateStored(Role::Dark); }
void TMeasurement::UpdateRefSpec() { updateStored(Role::Reference); }
void TMeasurement::UpdateBlankSpec() { updateStored(Role::Blank); }
void TMeasurement::PlotUpdateDarkSpec() { plotStored(Role::Dark); }
void TMeasurement::PlotUpdateRefSpec() { plotStored(Role::Reference); }
void TMeasurement::PlotUpdateBlankSpec() { plotStored(Role::Blank); }
void TMeasurement::FreeDarkSpec() { freeStored(Role::Dark); }
void TMeasurement::FreeRefSpec() { freeStored(Role::Reference); }
void TMeasurement::FreeBlankSpec() { freeStored(Role::Blank); }

// Fits the per-track lists to the number of tracks in a readout; an untracked readout leaves them
// alone.
void TMeasurement::UpdateMultiTrackSpectraList(const TrackReadout& readout)
{
    if (!readout.tracked())
        return;
    const auto tracks = static_cast<std::size_t>(std::max(readout.trackCount, 0));
    // This list only grows: existing tracks keep their coefficients and new ones start with five
    // zeros.
    while (MultiTrackCoeffList.size() < tracks)
        MultiTrackCoeffList.push_back(std::vector<double>(5, 0.0));
    // The live list stands for all four, which are rebuilt together below. With an unchanged count
    // the dark, reference and blank tracks survive from read to read.
    if (MultiTrackLiveSpecList.size() == tracks)
        return;
    const std::pair<SpekList*, int> lists[] = {{&MultiTrackLiveSpecList, typ::AcqLive},
                                               {&MultiTrackDarkSpecList, typ::AcqDark},
                                               {&MultiTrackRefSpecList, typ::AcqReference},
                                               {&MultiTrackBlankSpecList, typ::AcqBlank}};
    for (const auto& [list, role] : lists) {
        // A changed count discards all track spectra: going from 3 tracks to 4 leaves four new
        // records in each list, none carried over.
        list->clear();
        for (std::size_t t = 0; t < tracks; ++t) {
            list->push_back(NewSpek());
            list->back()->Typ = role;
        }
    }
}

} // namespace ardeno
