// One live update: read every selected device, process each raw spectrum into its live
// spectrum, merge several devices (or camera tracks) where asked, and show the result in the
// live view by the acquisition mode.

#include "acquisition/AcquisitionHost.h"
#include "acquisition/Measurement.h"
#include "core/PromptLayer.h"

#include "core/Averaging.h"
#include "core/CoreSettings.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "core/Utils.h"
#include "platform/Colors.h"
#include "platform/chart/Chart.h"
#include "view/SpectraFrame.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace ardeno {

namespace {

// Marks a running live update for as long as it lives (an error included).
class PassMark {
public:
    explicit PassMark(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~PassMark() { flag_ = before_; }
    PassMark(const PassMark&) = delete;
    PassMark& operator=(const PassMark&) = delete;

private:
    bool& flag_;
    bool before_;
};

// The live view's display axis codes for a shown record.
void takeDisplayAxes(Achsdata& axes, const Spek_Type& s)
{
    if (s.xachse >= 1 && s.xachse <= 8)
        axes.XTyp = static_cast<std::uint8_t>(s.xachse == xunit::RamanShift ? xunit::Wavenumber : s.xachse);
    switch (s.yachse) {
    case 1: case 6: axes.YTyp = 1; break;
    case 2: case 5: case 7: case 8: case 9: case 11: axes.YTyp = 2; break;
    case 3: axes.YTyp = 3; break;
    case 4: axes.YTyp = 4; break;
    case 10: axes.YTyp = 10; break;
    default: break;
    }
}

// A shown curve takes a new live record in place.
void updateCurve(Spek_Type& curve, const Spek_Type& live, bool deviceRecord)
{
    curve.OrdinatenWerte = live.OrdinatenWerte;
    curve.AnzahlWerte = static_cast<std::int32_t>(curve.OrdinatenWerte.size());
    if (deviceRecord) {
        if (!live.PixelWerte.empty())
            curve.PixelWerte = live.PixelWerte;
        if (!live.WlWerte.empty())
            curve.WlWerte = live.WlWerte;
        if (!live.Peaks.empty())
            curve.Peaks = live.Peaks;
        if (!live.LogText.empty())
            curve.LogText = live.LogText;
    }
    // Lists of the former point count no longer run beside the values.
    if (curve.PixelWerte.size() != curve.OrdinatenWerte.size())
        curve.PixelWerte.clear();
    if (curve.WlWerte.size() != curve.OrdinatenWerte.size())
        curve.WlWerte.clear();
    curve.StartX = live.StartX;
    curve.dX = live.dX;
    curve.xachse = live.xachse;
    curve.yachse = live.yachse;
    curve.Text1 = live.Text1;
    curve.Text2 = live.Text2;
    curve.Text3 = live.Text3;
    curve.Text4 = live.Text4;
    curve.Datum = live.Datum;
    curve.Zeit = live.Zeit;
    curve.Methode = live.Methode;
    curve.BelichtungsZeit = live.BelichtungsZeit;
    curve.Wellenlaenge = live.Wellenlaenge;
    curve.Bandbreite = live.Bandbreite;
    curve.ExBandbreite = live.ExBandbreite;
    curve.EmBandbreite = live.EmBandbreite;
    curve.Temperatur = live.Temperatur;
    curve.Wl_StartX = live.Wl_StartX;
    curve.Wl_dX = live.Wl_dX;
    curve.xtransformtype = live.xtransformtype;
}

// Adds a copy of a live record to the view; drawn except in burst mode.
int addCopy(TFrameSpectra& view, const Spek_Type& live, int mode, int typ)
{
    SpekPtr copy = CopySpek(live, true);
    if (mode == 3 || mode == 4)
        copy->Typ = typ::AcqOrigin;
    else
        copy->Typ = typ;
    view.Spektren.push_back(std::move(copy));
    if (mode != 3)
        view.ChartAddSpectrum(view.Spektren.back().get(), false);
    return static_cast<int>(view.Spektren.size()) - 1;
}

int lastCurveOf(const TFrameSpectra& view, int typ)
{
    for (int i = static_cast<int>(view.Spektren.size()) - 1; i >= 0; --i)
        if (view.Spektren[static_cast<std::size_t>(i)]->Typ == typ)
            return i;
    return -1;
}

} // namespace

int TMeasurement::DeviceCurveIndex(int typ, int index) const
{
    const TFrameSpectra* view = liveView;
    return view ? DeviceCurveIndex(view->Spektren, typ, index, trackReadout().readMode) : -1;
}

bool TMeasurement::displayLive() const
{
    return !(LiveSaving && !FileSafe.DisplaySpectra);
}

void TMeasurement::saveLive(const Spek_Type& live, std::exception_ptr& error)
{
    // A batch that failed keeps its spectra; the others of the pass are still handed in.
    try {
        FileSafe.AddSpek(live, savingContext());
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
}

void TMeasurement::showLive(Spek_Type& live, int curve)
{
    TFrameSpectra& view = *liveView;
    const int mode = AcquisitionMode;
    const int index = trackReadout().tracked() ? TrackNumber : Spectrometer->DeviceIndex;
    if (curve < 0 || mode == 2 || mode == 3 || mode == 4) {
        addCopy(view, live, mode, typ::AcqLive);
        if (mode == 4)
            UpdateStatus();
        curve = DeviceCurveIndex(typ::AcqLive, index);
    } else {
        updateCurve(*view.Spektren[static_cast<std::size_t>(curve)], live, true);
    }
    takeDisplayAxes(view.Achsen, live);
    if (mode == 1) {
        if (curve < 0)
            curve = DeviceCurveIndex(typ::AcqLive, index);
        view.CalcPlotKurve(curve);
        view.UpdateChartLegende(curve);
    }
}

bool TMeasurement::mergeLive(bool tracks, bool save, std::exception_ptr& error)
{
    TFrameSpectra& view = *liveView;
    const int mode = AcquisitionMode;
    SpekList& sources = tracks ? MultiTrackLiveSpecList : LiveSpecList;
    std::vector<SpekPointer> list;
    for (const SpekPtr& s : sources) {
        if (!s || s->OrdinatenWerte.size() < 2)
            return false;
        list.push_back(s.get());
    }
    if (list.size() < 2)
        return false;
    // Every source is saved, device by device (a batch counts the spectra of all devices).
    if (save) {
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (!tracks)
                SelectDevice(k);
            saveLive(*list[k], error);
        }
    }
    const bool display = displayLive();
    if (display && (mode == 0 || mode == 1) && MergeMultichannel) {
        for (const auto& device : SelectedDevices)
            for (int q = DeviceCurveIndex(typ::AcqLive, device->DeviceIndex); q >= 0;
                 q = DeviceCurveIndex(typ::AcqLive, device->DeviceIndex))
                view.RemoveSpectrum(q);
    }
    const Spek_Type& last = *list.back();
    view.Achsen.XTyp = static_cast<std::uint8_t>(last.xachse == xunit::RamanShift ? xunit::Wavenumber : last.xachse);
    view.Achsen.YTyp = static_cast<std::uint8_t>(last.yachse);

    SpekPtr merged;
    MergeSpektren(merged, list, view.Achsen);
    if (!merged || merged->OrdinatenWerte.empty())
        return false;
    merged->Typ = typ::AcqPlot;
    merged->Text4 = "mergedlivespec";
    const std::string now = DateTimeToStr(NowDateTime());
    if (!tracks) {
        std::string channels;
        std::string names = "spectrometers: ";
        for (const SpekPointer s : list) {
            const std::string text2 = s->Text2.str();
            if (!channels.empty())
                channels += ", ";
            channels += text2.size() > 12 ? text2.substr(12, 2) : std::string();
            std::string name = s->Text3.str();
            if (const auto at = name.find("spectrometer name: "); at != std::string::npos)
                name.replace(at, 19, " ");
            names += name + ", ";
        }
        merged->Text1 = "ch: " + channels + " - merged live spectra " + now;
        merged->Text2 = "merged from multiple devices";
        merged->Text3 = names;
    } else {
        merged->Text1 = "Merged Live Spectrum " + now;
        merged->Text2 = "merged from multiple tracks";
        merged->Text3 = list.front()->Text3;
    }

    if (pp_Screening && !acquisitionHost().screeningTimerActive() && !view.UpdateScreeningResult(merged.get(), screeningMinMax()))
        Acquiring = false;
    if (!display)
        return false;

    int curve = lastCurveOf(view, typ::AcqPlot);
    if (curve < 0 || mode == 2 || mode == 3 || mode == 4) {
        addCopy(view, *merged, mode, typ::AcqPlot);
        if (mode == 4)
            UpdateStatus();
    } else {
        updateCurve(*view.Spektren[static_cast<std::size_t>(curve)], *merged, false);
    }
    takeDisplayAxes(view.Achsen, *merged);
    if (mode == 1) {
        curve = lastCurveOf(view, typ::AcqPlot);
        view.CalcPlotKurve(curve);
        view.UpdateChartLegende(curve);
    }
    return true;
}

void TMeasurement::finishPass(bool drawn)
{
    if (drawn)
        ++FreshPasses;
    TFrameSpectra& view = *liveView;
    const int mode = AcquisitionMode;
    const int count = static_cast<int>(view.Spektren.size());
    if (drawn && (mode == 0 || mode == 2)) {
        view.ReCalcPlotSpectra();
        for (int i = 0; i < count; ++i)
            view.UpdateChartLegende(i);
    }
    if (drawn && mode == 4 && count > 0) {
        view.CalcPlotKurve(count - 1);
        view.UpdateChartLegende(count - 1);
        if (count == 1) {
            view.Setachsen();
            acquisitionHost().SetRibbons();
        }
    }
    SetStatusPanel(0, " " + std::to_string(count) + " Spectra");
    if (drawn && view.ColorizeByProperties && (mode == 0 || mode == 1) && count > 0 &&
        view.SpectraChart->seriesCount() > 0) {
        const int last = view.SpectraChart->seriesCount() - 1;
        const TColor colour = view.Farbskala(last);
        view.SpectraChart->series(last)->color = platform::toQColor(colour);
        if (last < count)
            view.Spektren[static_cast<std::size_t>(last)]->Farbe = colour;
        view.SpectraChart->changed();
    }
    if (mode == 0 || mode == 1 || mode == 2) {
        view.Setachsen();
        acquisitionHost().SetRibbons();
    }
}

void TMeasurement::PlotUpdateLiveSpec(bool acquire)
{
    // One update at a time: a request while one waits for its devices (a timer tick, a
    // switch) is left to that one.
    if (!liveView || SelectedDevices.empty() || !Spectrometer || PassRunning)
        return;
    const PassMark pass(PassRunning);
    TSpectrometer& s = *Spectrometer;
    // The diagnostic trail of a pass, where "show messages" is on.
    const auto trail = [this](const std::string& text) {
        if (ShowMessages)
            ShowMessage(text);
    };
    trail(std::string("acquire status: ") + (acquire ? "True" : "False"));

    // Averages and the expected time of one acquisition.
    const bool avantes = s.DeviceType == devicetype::Avantes;
    int n = 1;
    if (Averaging) {
        n = std::max(AverageNumber, 1);
        TotalAcquTime = avantes ? static_cast<int>(std::nearbyint(s.Parameters.FloatExposureTime() * n))
                                : s.Parameters.ExposureTime() * n;
        if (n > 1)
            s.setRunTillAbort(true);
    } else {
        TotalAcquTime = avantes ? static_cast<int>(std::nearbyint(s.Parameters.FloatExposureTime()))
                                : s.Parameters.ExposureTime();
    }
    // Several Avantes devices measure at once.
    ParallelAcquisition = SelectedDevices.size() > 1 && avantes;
    const TrackReadout tracks = trackReadout();

    // Reads. A device that delivered nothing keeps its live record and curve as they are.
    std::vector<bool> fresh(SelectedDevices.size(), !acquire);
    if (acquire) {
        MessageCounter watch;
        ++SpectrumNames.AcquisitionCounter;
        if (ParallelAcquisition) {
            fresh = AcquireParallel();
            trail("PlotUpdateLiveSpec, all " + std::to_string(AVS_MessagespecCounter) + " spectra retrieved from: " +
                  std::to_string(SelectedDevices.size()) + " devices");
        } else {
            trail("blobb2 before GetRawSpec\r\nSelectedDevices.Count: " + std::to_string(SelectedDevices.size()));
            for (std::size_t k = 0; k < SelectedDevices.size(); ++k) {
                SelectDevice(k);
                fresh[k] = Spectrometer->GetRawSpec(*this, n);
                ++SpectrumNames.GlobalCounter;
                // The gas cell's temperature goes with each spectrum of the gas analyser.
                if (fresh[k] && RawSpec && coreSettings().PendrixAvailable && PendrixData.CellTemp > 0)
                    RawSpec->Temperatur = PendrixData.CellTemp;
            }
        }
        AVS_MessagespecCounter = 0;
        // A device that delivered nothing and said why has a fault: the run ends with this
        // pass instead of telling it again with every pass.
        if (watch.messages > 0 && std::find(fresh.begin(), fresh.end(), false) != fresh.end()) {
            DeviceFault = true;
            Acquiring = false;
        }
    }
    // Without a raw spectrum there is nothing to process.
    for (std::size_t k = 0; k < SelectedDevices.size(); ++k)
        if (!hasSpectrum(RawSpecList[k].get()))
            fresh[k] = false;

    // Processing.
    trail(" start processing raw spectra");
    std::vector<bool> trackFresh;
    if (!tracks.tracked()) {
        for (std::size_t k = 0; k < SelectedDevices.size(); ++k) {
            if (!fresh[k])
                continue;
            SelectDevice(k);
            trail(" process raw spectra");
            fresh[k] = ProcessRawSpec();
            trail(" processed raw spectra");
            if (fresh[k]) {
                trail(" post-process live spectra");
                PostProcessLiveSpec();
                trail(" post-processed live spectra");
            }
        }
    } else {
        UpdateMultiTrackSpectraList(tracks);
        const bool deviceFresh = fresh.back();
        trackFresh.assign(static_cast<std::size_t>(tracks.trackCount), false);
        for (int t = 0; deviceFresh && t < tracks.trackCount; ++t) {
            const auto k = static_cast<std::size_t>(t);
            TrackNumber = t;
            LiveSpec = MultiTrackLiveSpecList[k].get();
            DarkSpec = MultiTrackDarkSpecList[k].get();
            RefSpec = MultiTrackRefSpecList[k].get();
            BlankSpec = MultiTrackBlankSpecList[k].get();
            if (tracks.individualCalibration && k < MultiTrackCoeffList.size()) {
                const std::vector<double>& c = MultiTrackCoeffList[k];
                if (c.size() >= 2 && c[0] != 0 && c[1] != 0) {
                    std::vector<double>& own = Spectrometer->Parameters.x_coefficients;
                    if (own.size() < c.size())
                        own.resize(c.size());
                    std::copy(c.begin(), c.end(), own.begin());
                }
            }
            trackFresh[k] = ProcessRawSpec();
            if (trackFresh[k])
                PostProcessLiveSpec();
        }
    }

    // Merging needs every source of this pass.
    const bool mergeDevices = MergeMultichannel && SelectedDevices.size() > 1;
    const bool mergeTracks = tracks.tracked() && tracks.mergeTracks && tracks.individualCalibration;
    // Only acquired spectra are saved: a pass that re-processes the last raw spectra (a
    // switch, the end of a stopped burst) would save copies of spectra already saved.
    const bool save = acquire && LiveSaving;
    const bool display = displayLive();
    std::exception_ptr saveError;
    bool drawn = false;
    if (mergeDevices || mergeTracks) {
        trail("before merge");
        const std::vector<bool>& sources = mergeTracks ? trackFresh : fresh;
        const bool complete = !sources.empty() && std::find(sources.begin(), sources.end(), false) == sources.end();
        trail(std::string("LiveSpecDataExists: ") + (complete ? "True" : "False"));
        if (complete) {
            trail("before MergeSpectra");
            drawn = mergeLive(mergeTracks, save, saveError);
            trail("after MergeSpectra");
        }
    } else if (!tracks.tracked() || tracks.mergeTracks) {
        for (std::size_t k = 0; k < SelectedDevices.size(); ++k) {
            if (!fresh[k])
                continue;
            SelectDevice(k);
            if (display) {
                trail("begin live => plot");
                showLive(*LiveSpec, DeviceCurveIndex(typ::AcqLive, Spectrometer->DeviceIndex));
                drawn = true;
            }
            if (save)
                saveLive(*LiveSpec, saveError);
        }
    } else {
        for (int t = 0; t < tracks.trackCount; ++t) {
            if (!trackFresh[static_cast<std::size_t>(t)])
                continue;
            TrackNumber = t;
            LiveSpec = MultiTrackLiveSpecList[static_cast<std::size_t>(t)].get();
            if (display) {
                showLive(*LiveSpec, DeviceCurveIndex(typ::AcqLive, t));
                drawn = true;
            }
            if (save)
                saveLive(*LiveSpec, saveError);
        }
    }
    finishPass(drawn);
    trail("PlotUpdateLiveSpec finished");
    // A batch that could not be written ends the run once the pass is shown.
    if (saveError)
        std::rethrow_exception(saveError);
}

void TMeasurement::UpdateStatus()
{
    TSpectrometer* s = Spectrometer;
    if (!s || !s->Connected)
        return;
    if (Acquiring && AcquisitionMode != 4)
        return;
    s->UpdateStatus();
    // The serial lasers of the editions that have them report here once they are connected.
}

} // namespace ardeno
