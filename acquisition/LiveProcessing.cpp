// From a device's raw spectrum to its live spectrum: copy (or one track of a camera read),
// legend, x calibration, measurement mode with dark and reference, blank; then the live
// post-processing steps that the user switched on, with the options of the interactive
// operations.

#include "acquisition/AcquisitionHost.h"
#include "acquisition/Measurement.h"

#include "core/Arithmetic.h"
#include "core/AxisTransforms.h"
#include "core/CoreSettings.h"
#include "core/CorrectionSpectra.h"
#include "core/Corrections.h"
#include "core/Errors.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Smoothing.h"
#include "core/Spikes.h"
#include "core/Utils.h"
#include "view/OutputValueDialog.h"
#include "view/SpectraFrame.h"

#include <cmath>

namespace ardeno {

namespace acqtext {

// Modes other than 1 and 2 read as reflectance; ProcessRawSpec gets here only with 1, 2 or 6. The
// mode has to be the one that was asked for, not the one left after the fallback to intensity.
std::string noReferenceText(int mode)
{
    const char* what = mode == 1 ? "Transmittance" : mode == 2 ? "Absorbance" : "Reflectance";
    return std::string(what) + " calculation not possible: \r\nno reference spectrum present!";
}

// Uses the same mapping from mode to word as noReferenceText, so a change to the mode numbers has
// to be made in both.
std::string modeNeedsReferenceText(int mode)
{
    const char* what = mode == 1 ? "transmittance" : mode == 2 ? "absorbance" : "reflectance";
    return std::string("Measurement mode \"") + what + "\" not possible:\r\nno reference spectrum present";
}

} // namespace acqtext

namespace {

// The stored value of a ratio (transmittance, absorbance and reflectance alike): -log10, with
// 6 for ratios at or below 1e-6.
double storedRatio(double ratio)
{
    // The limit also catches zero and negative ratios, for which the logarithm has no finite
    // value. A ratio of 0.1 is stored as 1, a ratio of 1 as 0, and a ratio of 10 as -1, so values
    // below zero are possible.
    return ratio <= 1e-6 ? 6.0 : -std::log10(ratio);
}

// Raman shift is shown on a wavenumber axis, so the axis type of the view can differ from the
// xachse of the spectrum it shows.
int displayXType(int xachse)
{
    return xachse == xunit::RamanShift ? xunit::Wavenumber : xachse;
}

// The laser-line window of the sensitivity correction in 1/cm (the KWP edition keeps the
// points around the laser line uncorrected).
int laserLineWindow()
{
    // A width of 0 turns the window off, because the sensitivity step tests for w > 0.
    return coreSettings().EditionVariant == edition::Kwp ? 8 : 0;
}

// x of the first and the last point in display units.
void xRange(const Spek_Type& s, const Achsdata& a, double& from, double& to)
{
    // The spectrum needs at least one point, or the last index would be -1. The limits follow the
    // point order and are not sorted, so from can be the larger one.
    from = GetXWert(s, 0, a);
    to = GetXWert(s, s.AnzahlWerte - 1, a);
}

} // namespace

TrackReadout TMeasurement::trackReadout() const
{
    const DeviceDriver* d = Spectrometer ? driverFor(Spectrometer->DeviceType) : nullptr;
    return d ? d->trackReadout() : TrackReadout{};
}

// With fewer than two coefficients the spectrum stays as it is, and clearing UseCalibration keeps
// the message from coming back with each new spectrum. ProcessRawSpec ignores the result and
// carries on with the uncalibrated axis.
bool TMeasurement::calibrate(Spek_Type& spek)
{
    TSpectrometer& d = *Spectrometer;
    if (d.Parameters.x_coefficients.size() < 2) {
        ShowMessage(acqtext::CalibrationNotApplicable);
        UseCalibration = false;
        acquisitionHost().SetRibbons();
        return false;
    }
    TFrameSpectra* v = liveView;
    Achsdata axes = v ? v->Achsen : Achsdata{};
    // The axis type must match the unit the spectrum has before the conversion, in the local axes
    // as well as in the view.
    axes.XTyp = static_cast<std::uint8_t>(spek.xachse);
    if (v)
        v->Achsen.XTyp = axes.XTyp;
    CalibrateXAxis(spek, d.Parameters.x_coefficients, d.Parameters.TargetXAxisType, axes);
    // Read again from the spectrum, because the conversion can have changed its unit.
    if (v)
        v->Achsen.XTyp = static_cast<std::uint8_t>(displayXType(spek.xachse));
    return true;
}

// Takes ownership of the replacement. When the list entry is exchanged, LiveSpec points to a new
// object, so a pointer to the old one taken before the call must not be used afterwards.
void TMeasurement::replaceLive(SpekPtr replacement)
{
    // The record keeps the role and the device it stands for.
    replacement->Typ = LiveSpec->Typ;
    replacement->Text2 = LiveSpec->Text2;
    const bool tracked = trackReadout().tracked();
    SpekList& list = tracked ? MultiTrackLiveSpecList : LiveSpecList;
    const auto k = static_cast<std::size_t>(tracked ? TrackNumber : SpecListNumber);
    // The entry is exchanged only if it really is the current live spectrum. Otherwise the
    // contents are moved into the existing object, and LiveSpec keeps its address.
    if (k < list.size() && list[k].get() == LiveSpec) {
        list[k] = std::move(replacement);
        LiveSpec = list[k].get();
    } else {
        *LiveSpec = std::move(*replacement);
    }
}

// Returns false only if a spectrum or the device is missing or the track lies outside the read.
// Problems with calibration, dark, reference or blank show a message, and the spectrum goes on
// without that step. Calibration comes first, then the measurement mode, then the blank, which
// therefore acts on the values the mode has produced.
bool TMeasurement::ProcessRawSpec()
{
    Spek_Type* raw = RawSpec;
    Spek_Type* live = LiveSpec;
    TSpectrometer* device = Spectrometer;
    if (!raw || !live || !device)
        return false;
    const TrackReadout tracks = trackReadout();
    const bool tracked = tracks.tracked();
    const int index = device->DeviceIndex;

    // A track outside the read would be copied from beyond its end.
    std::size_t first = 0, count = raw->OrdinatenWerte.size();
    if (tracked) {
        const long long t = tracks.pointsPerTrack;
        // With 1024 points per track and 3072 values, track 2 ends exactly at 3072 and passes,
        // while track 3 would need 4096 and is refused. Track 2 is then copied from index 2048 on.
        // The 1LL makes the product a 64-bit one.
        if (t <= 0 || (TrackNumber + 1LL) * t > static_cast<long long>(raw->OrdinatenWerte.size())) {
            ShowMessage(acqtext::TrackOutsideRead);
            return false;
        }
        first = static_cast<std::size_t>(TrackNumber * t);
        count = static_cast<std::size_t>(t);
    }

    live->Datum = raw->Datum;
    // The index here counts from 0, whereas the legend for several devices below counts channels
    // from 1: device 0 is "ch 1".
    live->Text2 = "deviceindex=" + std::to_string(index);
    // The track stays in Text2 with custom names too: the track's curve is found by it.
    if (tracked)
        live->Text2 = live->Text2.str() + " track number=" + std::to_string(TrackNumber);
    if (SpectrumNames.CustomNaming) {
        live->Text1 = SpectrumNames.CreateSpectrumName(device->DeviceID, static_cast<int>(SelectedDevices.size()));
    } else if (tracked) {
        live->Text1 = "Live Spectrum, track " + std::to_string(TrackNumber) + ", " + raw->Datum.str();
    } else if (SelectedDevices.size() <= 1) {
        live->Text1 = utf8Left("Live Spectrum " + raw->Datum.str(), 64);
    } else {
        live->Text1 = "ch " + std::to_string(index + 1) + ": Live Spectrum " + raw->Datum.str();
    }
    live->Text3 = "spectrometer name: " + device->DeviceID;
    live->Text4 = raw->Text4;
    live->xachse = raw->xachse;
    live->yachse = raw->yachse;
    live->StartX = raw->StartX;
    live->dX = raw->dX;
    live->Wl_StartX = raw->Wl_StartX;
    live->Wl_dX = raw->Wl_dX;
    live->xtransformtype = raw->xtransformtype;
    live->Methode = raw->Methode;
    live->Zeit = raw->Zeit;
    live->BelichtungsZeit = raw->BelichtungsZeit;
    live->Wellenlaenge = raw->Wellenlaenge;
    live->Bandbreite = raw->Bandbreite;
    live->ExBandbreite = raw->ExBandbreite;
    live->EmBandbreite = raw->EmBandbreite;
    live->Temperatur = raw->Temperatur;

    // Both ends are limited to the size of the source, so an array shorter than the ordinates
    // gives fewer points instead of a read past its end. With first 1024 and count 1024, an array
    // of 1500 values yields 476.
    const auto slice = [first, count](const std::vector<double>& from, std::vector<double>& to) {
        const auto begin = from.begin() + static_cast<std::ptrdiff_t>(std::min(first, from.size()));
        const auto end = from.begin() + static_cast<std::ptrdiff_t>(std::min(first + count, from.size()));
        to.assign(begin, end);
    };
    slice(raw->OrdinatenWerte, live->OrdinatenWerte);
    // Counted from the copied values, since for a track the raw spectrum's own count would cover
    // the whole read.
    live->AnzahlWerte = static_cast<std::int32_t>(live->OrdinatenWerte.size());
    if (!raw->PixelWerte.empty())
        slice(raw->PixelWerte, live->PixelWerte);
    if (!raw->WlWerte.empty())
        slice(raw->WlWerte, live->WlWerte);
    if (!raw->Peaks.empty())
        live->Peaks = raw->Peaks;
    if (!raw->LogText.empty())
        live->LogText = raw->LogText;

    if (UseCalibration)
        calibrate(*live);

    // Taken after the calibration, because the size checks and the loops below pair points by
    // index with the live values as they are now.
    const std::size_t n = live->OrdinatenWerte.size();
    // A dark of the wrong size switches the subtraction off, so the message appears once. A
    // missing dark leaves it switched on and is reported again with the next spectrum.
    const auto darkUsable = [&]() {
        if (!hasSpectrum(DarkSpec)) {
            ShowMessage(acqtext::NoDarkSpectrum);
            return false;
        }
        if (DarkSpec->OrdinatenWerte.size() != n) {
            DarkSubtract = false;
            ShowMessage(acqtext::DarkDifferingInSize);
            return false;
        }
        return true;
    };
    // Changes the members, so the following spectra are treated as intensities too until a mode is
    // chosen again. The live values and their y code stay as copied from the raw spectrum.
    const auto intensityFallback = [&]() {
        MeasMode = 5;
        RefDivide = false;
    };

    // DarkSubtract is tested first, so that no message about the dark appears when it is not
    // wanted.
    if (MeasMode == 5) {
        if (DarkSubtract && darkUsable())
            for (std::size_t i = 0; i < n; ++i)
                live->OrdinatenWerte[i] -= DarkSpec->OrdinatenWerte[i];
    } else if (MeasMode == 1 || MeasMode == 2 || MeasMode == 6) {
        // Kept because intensityFallback sets MeasMode to 5 before the message is built, and the
        // text would then name the wrong mode.
        const int mode = MeasMode;
        if (!hasSpectrum(RefSpec)) {
            intensityFallback();
            ShowMessage(acqtext::noReferenceText(mode));
        } else if (RefSpec->OrdinatenWerte.size() != n) {
            intensityFallback();
            ShowMessage(acqtext::ReferenceDifferingInSize);
        } else if (DarkSubtract) {
            // Without a usable dark the values stay intensities, under their own y code.
            if (darkUsable()) {
                const auto& d = DarkSpec->OrdinatenWerte;
                const auto& r = RefSpec->OrdinatenWerte;
                // The dark is taken off both sides before dividing. Live 600, dark 100 and
                // reference 1100 give 500 / 1000 = 0.5, stored as about 0.301.
                for (std::size_t i = 0; i < n; ++i)
                    live->OrdinatenWerte[i] = storedRatio(SafeDiv(live->OrdinatenWerte[i] - d[i], r[i] - d[i]));
                // The y code and the method are set only once the values have been converted, so
                // they always describe what the array holds.
                live->yachse = mode;
                live->Methode = method::UvVis;
            } else {
                // No message here, as darkUsable has already shown one.
                intensityFallback();
            }
        } else {
            const auto& r = RefSpec->OrdinatenWerte;
            for (std::size_t i = 0; i < n; ++i)
                live->OrdinatenWerte[i] = storedRatio(SafeDiv(live->OrdinatenWerte[i], r[i]));
            live->yachse = mode;
            live->Methode = method::UvVis;
        }
    }

    if (Blanksubtract) {
        if (!hasSpectrum(BlankSpec)) {
            ShowMessage(acqtext::NoBlankSpectrum);
        } else if (BlankSpec->OrdinatenWerte.size() != n) {
            // With the cut-off on, a different point count is no reason to give up the blank. The
            // range needs at least one point and the axes of the view, hence the other two
            // conditions.
            if (pp_CutOff && n > 0 && liveView) {
                // A cut live spectrum: the blank over the live spectrum's range.
                const Achsdata& axes = liveView->Achsen;
                double from = 0, to = 0;
                xRange(*live, axes, from, to);
                SpekPtr difference;
                SubtractSpektren(difference, *live, *BlankSpec, from, to, axes);
                // An empty difference leaves the spectrum without blank subtraction. After the
                // replacement the local pointer live may be stale and must not be used.
                if (difference && !difference->OrdinatenWerte.empty())
                    replaceLive(std::move(difference));
            } else {
                Blanksubtract = false;
                ShowMessage(acqtext::BlankDifferingInSize);
            }
        } else {
            for (std::size_t i = 0; i < n; ++i)
                live->OrdinatenWerte[i] -= BlankSpec->OrdinatenWerte[i];
        }
    }
    return true;
}

// Expects ProcessRawSpec to have filled the live spectrum. The order of the steps matters, as each
// works on the result of the one before; they read LiveSpec afresh because a step can point it to
// a new object.
void TMeasurement::PostProcessLiveSpec()
{
    if (!hasSpectrum(LiveSpec) || !liveView)
        return;
    Achsdata& axes = liveView->Achsen;
    ProgramOptions& o = options();
    // Each step computes a new spectrum from the live one, which it then replaces; a step
    // that yields nothing leaves the live spectrum as it was.
    const auto step = [this](SpekPtr result) {
        if (result && !result->OrdinatenWerte.empty())
            replaceLive(std::move(result));
    };
    // Evaluated at each call, so after a cut it gives the limits of the cut spectrum.
    const auto range = [&](double& from, double& to) { xRange(*LiveSpec, axes, from, to); };

    if (pp_CutOff) {
        // Only both limits at -1 count as not set; a single -1 is passed on as a limit.
        if (o.Process_Cutoff_XAnf == -1 && o.Process_Cutoff_XEnd == -1) {
            ShowMessage(acqtext::CutOffNotSet);
        } else {
            // The Raman step below leaves the view on wavenumbers, while the next spectrum arrives
            // in its own unit. The axis goes back to that unit before cutting, so a spectrum in
            // nanometers is cut with limits in nanometers. For a Raman shift spectrum the next
            // test restores wavenumbers.
            if (axes.XTyp == xunit::Wavenumber)
                axes.XTyp = static_cast<std::uint8_t>(LiveSpec->xachse);
            if (LiveSpec->xachse == xunit::RamanShift)
                axes.XTyp = xunit::Wavenumber;
            SpekPtr cut;
            CutSpek(cut, *LiveSpec, axes, o.Process_Cutoff_XAnf, o.Process_Cutoff_XEnd);
            step(std::move(cut));
        }
    }
    if (pp_SpikeRem) {
        SpekPtr clean;
        if (spikeSettings().Backward)
            RemoveSpikesBackward(clean, *LiveSpec, o.Process_Spike_MaxWidth, o.Process_Spike_KeepLegend, axes);
        else
            RemoveSpikes(clean, *LiveSpec, o.Process_Spike_MaxWidth, o.Process_Spike_KeepLegend, axes);
        step(std::move(clean));
    }
    if (pp_AdvBasel) {
        SpekPtr baseline = CopySpek(*LiveSpec, true);
        BaselineSpek(baseline, *LiveSpec, axes);
        double from = 0, to = 0;
        range(from, to);
        SpekPtr corrected;
        SubtractSpektren(corrected, *LiveSpec, *baseline, from, to, axes);
        // Tests only for null, since an empty result is dropped by step anyway.
        if (corrected)
            corrected->Text1 =
                o.Process_Baseline_KeepLegend ? LiveSpec->Text1.str() : LiveSpec->Text1 + " - baseline corrected";
        step(std::move(corrected));
    }
    if (pp_AdvSmooth) {
        SpekPtr smooth = CopySpek(*LiveSpec, true);
        SmoothSpek(*smooth, *LiveSpec, axes);
        step(std::move(smooth));
    }
    if (pp_Sensitivity) {
        const Spek_Type* correction = loadedEmissionCorrection();
        // Without a loaded correction of at least three points the step is skipped with no
        // message.
        if (correction && correction->AnzahlWerte > 2) {
            double from = 0, to = 0;
            range(from, to);
            SpekPtr corrected;
            DivideSpektren(corrected, *LiveSpec, *correction, from, to, axes);
            if (corrected && !corrected->OrdinatenWerte.empty()) {
                // Around the laser line the points keep their uncorrected values.
                const int w = laserLineWindow();
                // The wavelength stored with the spectrum takes precedence over the one in the
                // options.
                const double laser =
                    LiveSpec->Wellenlaenge > 0 ? LiveSpec->Wellenlaenge : o.Process_Raman_LaserWavelength;
                const double dx = std::abs(LiveSpec->dX);
                // A point distance of 0 has to be excluded, because the loop below advances by dx
                // and would never end.
                if (laser > 0 && w > 0 && dx > 0) {
                    // The larger wavenumber gives the shorter wavelength, so the loop starts at nu
                    // + w. For a laser at 500 nm, nu is 20000, and a width of 8 gives a window
                    // from about 499.8 to 500.2 nm.
                    const double nu = 1e7 / laser;
                    const double end = 1e7 / (nu - w);
                    for (double x = 1e7 / (nu + w); x < end; x += dx) {
                        // LiveSpec still holds the uncorrected values here, as it is replaced only
                        // after the loop. The index is looked up separately in each spectrum,
                        // because their points need not coincide.
                        const double y = GetYWert(*LiveSpec, IndexOfX(*LiveSpec, axes, x), axes);
                        const int i = IndexOfX(*corrected, axes, x);
                        if (i >= 0 && static_cast<std::size_t>(i) < corrected->OrdinatenWerte.size())
                            corrected->OrdinatenWerte[static_cast<std::size_t>(i)] = StoreYWert(*corrected, axes, y);
                    }
                }
                corrected->Text1 = LiveSpec->Text1 + " - y calibrated";
            }
            step(std::move(corrected));
        }
    }
    if (pp_RamanShift) {
        if (LiveSpec->xachse == xunit::Nanometer) {
            if (axes.XTyp == xunit::Wavenumber || axes.XTyp == xunit::Pixel || axes.XTyp == 0)
                axes.XTyp = xunit::Nanometer;
            if (axes.YTyp == 0)
                axes.YTyp = yunit::Intensity;
            SpekPtr shifted;
            RamanShiftSpek(shifted, *LiveSpec, o.Process_Raman_RamanStart, o.Process_Raman_LaserWavelength,
                           o.Process_Raman_FullRangeCutoff, axes);
            // Set only after the conversion, which needs the nanometer axis chosen above.
            axes.XTyp = xunit::Wavenumber;
            step(std::move(shifted));
        } else {
            // Switched off so that the message does not return with each spectrum.
            pp_RamanShift = false;
            ShowMessage(acqtext::RamanNeedsWavelength);
        }
    }
    // Runs after the Raman step, so with both on the derivative is taken over the shifted
    // spectrum.
    if (pp_Derivative) {
        SpekPtr derived;
        DerivativeSpek(derived, *LiveSpec, o.Process_Derivative_Order, axes, o.Process_Derivative_Smooth);
        step(std::move(derived));
    }
    // The output value, the screening and the mixture analysis come last because they evaluate the
    // finished spectrum and do not replace it here.
    if (pp_OutputValue)
        SendOutputValue(*LiveSpec, axes);
    // Screening (the screening timer screens during a continuous run; merged spectra are
    // screened once merged). No criteria stop a running acquisition.
    if (pp_Screening && !acquisitionHost().screeningTimerActive() &&
        (!MergeMultichannel || SelectedDevices.size() <= 1)) {
        if (TFrameSpectra* view = liveView; view && !view->UpdateScreeningResult(LiveSpec, screeningMinMax()))
            Acquiring = false;
    }
    // The composition of the live spectrum; an analysis that cannot run ends the acquisition.
    if (pp_MixAnalysis && !acquisitionHost().UpdateMixAnalysisResult(*LiveSpec))
        Acquiring = false;
}

} // namespace ardeno
