// Raw spectrum acquisition: reading and averaging the scans of one device, dating the record
// and writing its acquisition log; the progress interval of averaging.

#include "acquisition/AcquisitionHost.h"
#include "acquisition/Measurement.h"
#include "core/PromptLayer.h"

#include "core/Averaging.h"
#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/EventPump.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/StatusFeedback.h"
#include "core/Utils.h"
#include "view/SpectraFrame.h"

#include <algorithm>
#include <cmath>

namespace ardeno {

namespace {

// The second firm of the Tamsorin edition's instruments.
constexpr const char* TamsorinInstrumentLocation = "Cambridge, United Kingdom";

// The maker's line of the log by device kind; empty for none (the Spectryx has none, the
// Broadcom driver names its maker itself).
std::string manufacturerLine(int deviceType)
{
    const char* maker = nullptr;
    switch (deviceType) {
    case devicetype::Webcam: maker = "unknown (USB webcam)"; break;
    case devicetype::Brennix: maker = "Brennix Inc."; break;
    case devicetype::Avantes: maker = "Avantes BV"; break;
    case devicetype::OceanOptics: maker = "Ocean Optics Inc."; break;
    // The same device kind is logged under a different maker in the Strovane edition, so the
    // edition must be checked here as well as the kind.
    case devicetype::Andor:
        maker = coreSettings().EditionVariant == edition::Strovane ? "Brennix Inc." : "Andor (CCD detector)";
        break;
    case devicetype::Pyxo: maker = "Andor (CCD detector)"; break;
    case devicetype::Rkv: maker = "RKV/Dornvale with Andor CCD detector"; break;
    case devicetype::Wasatch: maker = "Wasatch Photonics Inc."; break;
    case devicetype::GalvaneOptics: maker = "GalvaneOptics"; break;
    case devicetype::Aseq: maker = "ASEQ"; break;
    case devicetype::Ibsen: maker = "IBSEN Photonics"; break;
    // Returning here keeps a null maker from reaching the string concatenation below; the caller
    // then adds no maker line.
    default: return {};
    }
    return std::string("spectrometer manufacturer = ") + maker;
}

// Gives null for a code that has no word; the log then leaves out its original axis line.
const char* axisWord(int code)
{
    switch (code) {
    case xunit::Nanometer: return "wavelength";
    case xunit::Wavenumber: return "wavenumbers";
    case xunit::RamanShift: return "Raman shift";
    case xunit::Pixel: return "pixels";
    default: return nullptr;
    }
}

// The table's order is the numbering of AcquisitionMode: 0 is "single shot" and 4 is "loop", the
// number the log tests before it writes the loop interval. A mode outside 0..4 gives null and no
// mode line.
const char* modeName(int mode)
{
    static const char* const names[] = {"single shot", "continuous", "additive", "burst", "loop"};
    return mode >= 0 && mode < 5 ? names[mode] : nullptr;
}

std::string boolText(bool b)
{
    return b ? "True" : "False";
}

// The acquisition log of a raw record, one "key = value" line each.
std::vector<std::string> acquisitionLog(const TMeasurement& m, const TSpectrometer& d, const Spek_Type& raw)
{
    const int ed = coreSettings().EditionVariant;
    const DeviceDriver* driver = driverFor(d.DeviceType);
    std::vector<std::string> log;
    log.push_back("acquisition software = " + editionConstants().ProductName + "   v" +
                  std::string(ProgramVersionText));
    log.push_back("acquisition date = " + raw.Datum.str());
    if (ed == edition::Tamsorin) {
        log.push_back(std::string("spectrometer manufacturer = QEL Ltd., ") + TamsorinInstrumentLocation);
        log.push_back("spectrometer type = Tumbrel Raman spectrometer");
    } else {
        if (std::string maker = manufacturerLine(d.DeviceType); !maker.empty())
            log.push_back(maker);
        // The driver's own lines follow the maker's line; a kind for which no driver is found adds
        // none.
        if (driver)
            for (const std::string& line : driver->identityLines())
                log.push_back(line);
    }
    log.push_back("device ID = " + d.DeviceID);
    log.push_back("exposure time [msec] = " + formatG(raw.BelichtungsZeit, 5));
    // With averaging off the log states 1, whatever AverageNumber still holds from an earlier
    // setting.
    if (m.Averaging) {
        log.push_back("averages = " + std::to_string(m.AverageNumber));
        log.push_back("temporal spike removal = " + boolText(m.MADSpikeRemoval));
    } else {
        log.push_back("averages = 1");
    }
    if (const char* mode = modeName(m.AcquisitionMode))
        log.push_back(std::string("acquisition mode = ") + mode);
    // LoopTime is in milliseconds and is logged in whole seconds: 2600 gives 3. Under the default
    // rounding mode an exact half goes to the even number, so 2500 gives 2.
    if (m.AcquisitionMode == 4)
        log.push_back("loop interval [sec] = " +
                      std::to_string(static_cast<long long>(std::nearbyint(m.LoopTime / 1000.0))));
    if (m.MergeMultichannel)
        log.push_back("merge multichannel spectra = yes");
    if (m.UseCalibration) {
        log.push_back("x axis calibration = interactive, coefficients user-defined ");
        if (const char* original = axisWord(raw.xachse))
            log.push_back(std::string("original x axis type = ") + original);
        // The Raman shift conversion has precedence: while it is on, the target axis type of the
        // device parameters is not logged.
        if (m.pp_RamanShift) {
            log.push_back("final x axis type = Raman shift");
        } else if (const int t = d.Parameters.TargetXAxisType; t == 1 || t == 2 || t == 5) {
            log.push_back(std::string("final x axis type = ") + axisWord(t));
        }
        const auto& c = d.Parameters.x_coefficients;
        // At most five coefficients are written, numbered from 1; a shorter list simply ends
        // earlier.
        for (std::size_t i = 0; i < c.size() && i < 5; ++i)
            log.push_back("calibration coefficient " + std::to_string(i + 1) + " = " + formatG(c[i], 8));
    } else {
        log.push_back("x axis calibration = no user interaction, device-internal coefficients");
    }
    if (options().Process_Calibrate_Jacobian)
        log.push_back("use Jacobian conversion = yes");
    if ((d.DeviceType == devicetype::Andor || d.DeviceType == devicetype::Rkv) && driver)
        for (const std::string& line : driver->readoutLines())
            log.push_back(line);
    if (ed == edition::Kwp) {
        // The edition's serial lasers report here once they are connected.
        log.push_back("laser status = off");
    } else if (d.Parameters.LaserOn()) {
        log.push_back("laser status = running");
        log.push_back("laser power [%] = " + std::to_string(d.Parameters.LaserPower()));
    } else {
        log.push_back("laser status = off");
    }
    return log;
}

// The date text of an acquisition: the program's date and time, without slashes.
std::string acquisitionDate()
{
    std::string date = DateTimeToStr(NowDateTime());
    std::replace(date.begin(), date.end(), '/', '-');
    std::replace(date.begin(), date.end(), '\\', '-');
    return date;
}

// Scan i of n in status panel 3, when the averaging shows its progress.
void showAveragingProgress(const TMeasurement& m, int i, int n)
{
    // UpdateAveraging leaves AverageUpdate at -1 when no progress is wanted. The test of n also
    // protects the division by n below.
    if (m.AverageUpdate <= 0 || n <= 0)
        return;
    // Shown are the first scan, each AverageUpdate-th and the last: with 10 scans and an interval
    // of 4 these are scans 1, 4, 8 and 10.
    if (!(i == 0 || (i + 1) % m.AverageUpdate == 0 || i == n - 1))
        return;
    AcquisitionHost& host = acquisitionHost();
    host.setProgressStyle(true);
    host.setProgress((i + 1) * (host.progressMaximum() / n));
    SetStatusPanel(3, " averaging: " + std::to_string(i + 1) + " of " + std::to_string(n));
    host.repaint();
}

} // namespace

// Fills m.RawSpec in one of three ways: a robust mean over scans that are all kept, an average
// made inside the driver, or a running sum made here. Each successful way ends in StampRawSpec; a
// false result leaves the date and log unwritten.
bool TSpectrometer::GetRawSpec(TMeasurement& m, int averages)
{
    if (!m.RawSpec)
        return false;
    DeviceDriver* driver = driverFor(DeviceType);
    if (!driver)
        return false;
    // A count of zero or less still reads one scan.
    averages = std::max(averages, 1);
    AcquisitionContext context = m.context();
    context.RunTillAbort = RunTillAbort();

    // The robust mean needs at least 5 scans. With 4, or when another of these conditions fails,
    // the spectrum is averaged by one of the two plain ways below.
    const bool robust = coreSettings().EditionVariant == edition::Kwp && averages > 4 && m.MADSpikeRemoval &&
                        DeviceType != devicetype::Aseq && DeviceType != devicetype::Broadcom;
    if (robust) {
        // Temporal spike removal: the robust mean of the scans.
        SpekList scans;
        for (int i = 0; i < averages; ++i) {
            // Each scan gets a record of its own, because the robust mean compares all scans with
            // one another and cannot be built from a running sum.
            SpekPtr scan = CopySpek(*m.RawSpec, false);
            scan->AnzahlWerte = 0;
            scan->xtransformtype = -1;
            MessageCounter watch;
            // A read that fails without a message is skipped and the next scan is still tried. One
            // that showed a message ends the loop, and the scans collected so far are averaged.
            if (ReadSpectrum(*scan, context))
                scans.push_back(std::move(scan));
            else if (watch.messages > 0)
                break; // a device fault is told once, not once per scan
            showAveragingProgress(m, i, averages);
            // Events are handled before Acquiring is tested, so a stop requested during the scan
            // takes effect here instead of one scan later.
            ProcessEvents();
            if (!m.Acquiring)
                break;
        }
        // The reads went into copies, so m.RawSpec is still as it was before the call.
        if (scans.empty())
            return false;
        Achsdata axes;
        // The axis type comes from the last scan that arrived. With a live view its own axes are
        // used for averaging, and the view takes on the new type too.
        if (TFrameSpectra* view = m.liveView) {
            view->Achsen.XTyp = static_cast<std::uint8_t>(scans.back()->xachse);
            axes = view->Achsen;
        } else {
            axes.XTyp = static_cast<std::uint8_t>(scans.back()->xachse);
        }
        // The list only borrows the records; scans owns them and has to stay alive until the
        // averaging is done.
        std::vector<SpekPointer> list;
        for (const SpekPtr& s : scans)
            list.push_back(s.get());
        SpekPtr mean;
        AverageSpektren(mean, list, averagekind::RobustMean, axes);
        if (!mean || mean->OrdinatenWerte.empty())
            return false;
        // Type and first text are taken over before the old record is replaced, as they would be
        // lost with it.
        mean->Typ = m.RawSpec->Typ;
        mean->Text1 = m.RawSpec->Text1;
        // If the list slot holds the current record, the mean takes over the slot and RawSpec must
        // be pointed at it at once, since the slot gives up the old record. Otherwise the content
        // is moved and the address stays valid. A negative list number becomes a huge index and
        // fails the bounds test.
        const auto k = static_cast<std::size_t>(m.SpecListNumber);
        if (k < m.RawSpecList.size() && m.RawSpecList[k].get() == m.RawSpec) {
            m.RawSpecList[k] = std::move(mean);
            m.RawSpec = m.RawSpecList[k].get();
        } else {
            *m.RawSpec = std::move(*mean);
        }
    } else if (driver->averagesInside()) {
        // One read delivers the finished mean here, so the driver must be told the count, already
        // raised to at least 1.
        context.AverageNumber = averages;
        if (!ReadSpectrum(*m.RawSpec, context))
            return false;
    } else {
        // Averaging here: every delivered scan of the first scan's size is added; a scan
        // that did not arrive or has another size is left out of the mean.
        Spek_Type& raw = *m.RawSpec;
        std::vector<double> sum;
        // Only the header of the first scan is kept, which is enough to restore its axis after the
        // loop.
        SpekHeader first;
        int added = 0, delivered = 0;
        for (int i = 0;; ++i) {
            raw.xtransformtype = -1;
            bool ok = false;
            {
                MessageCounter watch;
                ok = ReadSpectrum(raw, context);
                if (!ok && watch.messages > 0)
                    break; // a device fault is told once, not once per scan
            }
            if (ok) {
                ++delivered;
                // A single scan needs no sum: raw already holds the result.
                if (averages > 1) {
                    // The first scan that arrives sets the size, even if earlier reads failed.
                    // With sizes 1024, 1024 and 512 the third is left out and the sum is later
                    // divided by 2.
                    if (added == 0) {
                        sum = raw.OrdinatenWerte;
                        first = raw;
                        ++added;
                    } else if (raw.OrdinatenWerte.size() == sum.size()) {
                        for (std::size_t p = 0; p < sum.size(); ++p)
                            sum[p] += raw.OrdinatenWerte[p];
                        ++added;
                    }
                }
            }
            if (averages > 1)
                showAveragingProgress(m, i, averages);
            ProcessEvents();
            // The test stands at the end of the loop, so one scan is read even when Acquiring is
            // already false.
            if (i + 1 >= averages || !m.Acquiring)
                break;
        }
        if (delivered == 0)
            return false;
        if (averages > 1) {
            if (raw.OrdinatenWerte.size() != sum.size()) {
                // The last scan had another size: the mean keeps the first scan's axis.
                raw.StartX = first.StartX;
                raw.dX = first.dX;
                raw.xachse = first.xachse;
                // These per-point lists came with the last scan and would not match the number of
                // values in the mean.
                raw.PixelWerte.clear();
                raw.WlWerte.clear();
            }
            // Divided by the scans really added, not by the number asked for: 8 usable scans of 10
            // are divided by 8. At least one was added, since the first delivered scan always is.
            for (double& v : sum)
                v = SafeDiv(v, added);
            raw.OrdinatenWerte = std::move(sum);
            raw.AnzahlWerte = static_cast<std::int32_t>(raw.OrdinatenWerte.size());
        }
    }

    StampRawSpec(m);
    return true;
}

// Needs a non-null m.RawSpec. The date has to be set before the log is built, because the log
// quotes it.
void TSpectrometer::StampRawSpec(TMeasurement& m)
{
    Spek_Type& raw = *m.RawSpec;
    raw.Datum = acquisitionDate();
    raw.Text2 = "deviceindex=" + std::to_string(DeviceIndex);
    raw.xtransformtype = -1;
    raw.LogText = acquisitionLog(m, *this, raw);
    // The same log is kept as one text with CR LF line ends; clearing it first removes the lines
    // of the previous record.
    m.schtring.clear();
    for (const std::string& line : raw.LogText)
        m.schtring += line + "\r\n";
}

// Works out after how many scans the progress is shown again. The result depends on the exposure
// and the average count, so it is out of date once either changes.
void TMeasurement::UpdateAveraging()
{
    // Set first, so that each early return below leaves the progress display off.
    AverageUpdate = -1;
    if (AverageNumber < 2 || !Spectrometer)
        return;
    // Avantes devices (and the Marev edition) work with the fractional exposure.
    const bool fractional =
        Spectrometer->DeviceType == devicetype::Avantes || coreSettings().EditionVariant == edition::Marev;
    const double exposure =
        fractional ? Spectrometer->Parameters.FloatExposureTime() : Spectrometer->Parameters.ExposureTime();
    // Rounding up makes an exposure of 0.4 ms count as 1, so a positive exposure never leads to a
    // division by zero below.
    const auto e = static_cast<long long>(std::ceil(exposure));
    // The product is the expected total time in milliseconds: 19 scans of 10 ms (190) show no
    // progress, 20 scans (200) do.
    if (e * AverageNumber < 200)
        return;
    // Short exposures are grouped so that the display is not redrawn too often: 30 ms gives every
    // 3rd scan and 120 ms every 2nd, while above 300 ms each scan is shown.
    if (e >= 1 && e <= 50)
        AverageUpdate = static_cast<int>(100 / e);
    else if (e >= 51 && e <= 300)
        AverageUpdate = static_cast<int>(300 / e);
    else
        AverageUpdate = 1;
}

} // namespace ardeno
