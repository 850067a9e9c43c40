/*
 * Judges one spectrum against a list of peak criteria, and reads and writes such criteria with
 * their settings as a binary file. For the verdict an adaptive baseline is subtracted, peaks are
 * searched on the difference, and criteria and peaks are then walked together in ascending
 * position while texts collect for the desired and the undesired side. The criteria come in as an
 * argument, but the baseline step reads the program-wide options, which are switched for that step
 * and put back. Sounds are played through a player that has to be installed first. The reader and
 * the writer of the settings file share one field order, so a change to one needs the same change
 * in the other.
 */
#include "core/Screening.h"

#include "core/Arithmetic.h"
#include "core/Bytes.h"
#include "core/Edition.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Smoothing.h"
#include "core/Statistics.h"
#include "core/Utils.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <numeric>

namespace ardeno {

namespace {
// Not owned here: the pointer is stored and never deleted, so whoever installs a player must keep
// it alive until another one, or null, is set.
SoundPlayer* installedPlayer = nullptr;
}

void setSoundPlayer(SoundPlayer* player) { installedPlayer = player; }

SoundPlayer& soundPlayer()
{
    // Null is the state before the first setSoundPlayer call, and also after
    // setSoundPlayer(nullptr).
    if (!installedPlayer)
        throw std::logic_error("no sound player installed");
    return *installedPlayer;
}

// The first entry is always NoSoundName, even when the folder is missing or cannot be opened;
// playScreeningSound relies on this when it skips one entry.
std::vector<std::string> screeningSoundList()
{
    std::vector<std::string> list{NoSoundName};
    std::error_code ec;
    const std::filesystem::path folder(editionConstants().SoundFolder);
    if (!std::filesystem::is_directory(folder, ec))
        return list;
    std::vector<std::string> found;
    // Directory order is unspecified, hence the sort afterwards. The extension is compared
    // exactly, so "a.wav" is listed and "a.WAV" is not.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && e.path().extension() == ".wav")
            found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    list.insert(list.end(), found.begin(), found.end());
    return list;
}

bool playScreeningSound(const std::string& name)
{
    const std::vector<std::string> list = screeningSoundList();
    // The search starts behind the "no sound" entry. Since the listed names are bare file names, a
    // name with a folder part such as "x/a.wav" matches none of them and the path below stays
    // within the sound folder.
    if (name == NoSoundName || std::find(list.begin() + 1, list.end(), name) == list.end())
        return false;
    soundPlayer().play((std::filesystem::path(editionConstants().SoundFolder) / name).string());
    return true;
}

// One instance for the whole program, built on the first call; callers hold a reference, so a
// change is seen by each of them.
ScreeningValues& screeningValues()
{
    static ScreeningValues values;
    return values;
}

// Assigns into the existing object, so references handed out earlier stay valid and see the
// defaults.
void ResetScreeningValues() { screeningValues() = ScreeningValues{}; }

namespace {

constexpr const char* LineBreak = "\r\n";

// A number in the general format with at most digits significant digits and the user's
// decimal separator.
std::string general(double x, int digits)
{
    // At least one significant digit is asked for. With a comma as the user's separator, 3.14159
    // at 3 digits becomes "3,14".
    std::string s = formatG(x, std::max(digits, 1));
    const char sep = numberSettings().DecimalSeparator;
    if (sep != '.')
        std::replace(s.begin(), s.end(), '.', sep);
    return s;
}

// The baseline options screening computes with, set for the span of one baseline.
class ScreeningBaselineOptions {
public:
    // The old values are saved in the initializers, before the body overwrites them. BaselineSpek
    // takes its type and settings from these globals and not from arguments, which is why they
    // have to be switched.
    ScreeningBaselineOptions()
        : kind_(options().Process_Baseline_BaselineType), coarseness_(smoothingSettings().AdaptiveCoarseness),
          offset_(smoothingSettings().AdaptiveOffset)
    {
        options().Process_Baseline_BaselineType = baselinekind::Adaptive;
        smoothingSettings().AdaptiveCoarseness = 2;
        smoothingSettings().AdaptiveOffset = 0;
    }
    // Runs at the end of the scope, also when the baseline throws, so the user's own baseline
    // options come back in either case.
    ~ScreeningBaselineOptions()
    {
        options().Process_Baseline_BaselineType = kind_;
        smoothingSettings().AdaptiveCoarseness = coarseness_;
        smoothingSettings().AdaptiveOffset = offset_;
    }
    ScreeningBaselineOptions(const ScreeningBaselineOptions&) = delete;
    ScreeningBaselineOptions& operator=(const ScreeningBaselineOptions&) = delete;

private:
    int kind_;
    double coarseness_, offset_;
};

// The peaks of the corrected spectrum at one threshold, in ascending display x (a display x
// that falls with the point index is scanned from its low end as well).
struct Peaks {
    // index[k] and position[k] describe the same peak: the point index in the spectrum and its
    // refined display x.
    std::vector<int> index;
    std::vector<double> position;
};

Peaks findPeaks(const Spek_Type& corrected, const Achsdata& achsen, int prominence, double x1, double x2,
                double threshold)
{
    std::vector<int> found;
    std::vector<double> refined;
    FindPeaks(corrected, 0, prominence, x1, x2, threshold, found, achsen);
    RefinePeaks(corrected, found, refined, achsen);
    // Sorts a list of subscripts instead of the two vectors, so that each index stays with its
    // position. Refined positions {30, 10, 20} give the order {1, 2, 0}. The shorter length is
    // taken in case the two lists differ.
    std::vector<std::size_t> order(std::min(found.size(), refined.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return refined[a] < refined[b]; });
    Peaks p;
    for (std::size_t k : order) {
        p.index.push_back(found[k]);
        p.position.push_back(refined[k]);
    }
    return p;
}

} // namespace

// Result stays NoResult when the spectrum is empty, no peak is found, or no criterion reports
// anything. The criteria are evaluated on the baseline-corrected spectrum, while the noise range
// and the least height are read from spek itself.
TScreeningResult CalcScreeningResult(const Spek_Type& spek, Achsdata achsen, const ScreeningValues& values,
                                     std::optional<double> acquisitionMinMax)
{
    TScreeningResult res;
    if (spek.AnzahlWerte < 1)
        return res;

    // Noise: a spectrum whose range stays below the noise floor is not screened.
    double noise = 0, leastHeight = 0;
    // With a range given, leastHeight remains 0 and peaks need only a value above zero; otherwise
    // the noise floor also serves as the least height of a peak.
    if (acquisitionMinMax) {
        noise = *acquisitionMinMax;
    } else {
        double lo = 0, hi = 0;
        RangeMinMax(spek, achsen, lo, hi, GetXWert(spek, 0, achsen), GetXWert(spek, spek.AnzahlWerte - 1, achsen));
        noise = std::fabs(hi - lo);
        leastHeight = values.ScreeningNoiseFloor;
    }
    // The comparison is strict: with a floor of 100 a range of 99 counts as noise, and a range of
    // exactly 100 is screened.
    if (values.ScreeningNoiseFloor > noise) {
        res.Result = screeningresult::Noise;
        return res;
    }

    // Decimals of the positions from the stored step; a step of 0 has none.
    int m = 0;
    // A step of 0.01 gives m = 2, and 0.05 gives m = 1 because log10 is about -1.3. The texts
    // below then use m + 5 significant digits for a position and m + 2 for a width. Steps of 0.4
    // or more keep m = 0.
    const double step = std::fabs(spek.dX);
    if (step > 0 && step < 0.4)
        m = static_cast<int>(std::nearbyint(std::fabs(std::log10(step))));

    // Criteria by position; of equal positions the later one of the list comes first.
    std::vector<const TScreeningPeak*> criteria;
    // The pointers refer into values.ScreeningPeakList, so that list must not change during the
    // call.
    for (const TScreeningPeak& k : values.ScreeningPeakList) {
        const auto at = std::find_if(criteria.begin(), criteria.end(),
                                     [&](const TScreeningPeak* c) { return c->Position >= k.Position; });
        criteria.insert(at, &k);
    }

    // The spectrum less its adaptive baseline.
    SpekPtr baseline;
    {
        // This inner scope ends right after BaselineSpek and thereby restores the options before
        // anything else runs. A coarseness of 2 makes the window a hundredth of the record: 2000
        // points give a width of 20, thus 10 points on each side.
        const ScreeningBaselineOptions set;
        BaselineSpek(baseline, spek, achsen);
    }
    double x1 = GetXWert(spek, spek.AnzahlWerte - 1, achsen), x2 = GetXWert(spek, 0, achsen);
    SpekPtr corrected;
    SubtractSpektren(corrected, spek, *baseline, x1, x2, achsen);
    const auto search = [&](double threshold) {
        return findPeaks(*corrected, achsen, values.ScreeningProminence, x1, x2, threshold);
    };

    Peaks peaks = search(values.ScreeningThreshold);
    if (peaks.index.empty())
        return res;

    // ownThreshold tells which search filled peaks last: true while it holds the list of a
    // criterion's own threshold, so that the common search is repeated only when needed.
    bool desiredFound = false, undesiredFound = false, ownThreshold = false, exclusiveSeen = false,
         presentWithOwnThreshold = false;
    struct {
        bool desired = false;
        std::string text;
        double p = 0, w = 0;
    } exclusive;
    const auto side = [&](bool desired) -> std::pair<bool*, std::string*> {
        return desired ? std::pair{&desiredFound, &res.DesiredValues} : std::pair{&undesiredFound, &res.UndesiredValues};
    };
    const auto width = [&](double w, int digits) {
        return values.ShowFWHM ? general(w, digits) + " FWHM" + LineBreak : std::string();
    };

    // Position in the ascending peak list, carried from one criterion to the next. It goes back to
    // 0 whenever peaks is replaced, since it would otherwise point into a different list.
    std::size_t s = 0;
    for (const TScreeningPeak* k : criteria) {
        if (k->indiv_threshold > 0) {
            peaks = search(k->indiv_threshold);
            ownThreshold = true;
            s = 0;
        } else if (ownThreshold) {
            peaks = search(values.ScreeningThreshold);
            ownThreshold = false;
            s = 0;
        }
        const std::size_t n = peaks.position.size();
        // The previous criterion left s at the first peak at or above its upper limit, or at n.
        // One step back lets the last peak below that limit be tested again when the next window
        // overlaps.
        if (s > 0)
            --s;
        const double low = k->Position - k->Tolerance, high = k->Position + k->Tolerance;
        // Stops at the last peak even if that one lies below the window, so the loop that follows
        // still has to test against low.
        while (s + 1 < n && peaks.position[s] < low)
            ++s;
        bool met = false;
        // The window is closed at low and open at high: for 10 ± 2 a peak at 8 belongs to it and
        // one at 12 does not.
        for (; s < n && peaks.position[s] < high; ++s) {
            const double p = peaks.position[s];
            if (p < low)
                continue;
            const double w = PeakFWHM(*corrected, peaks.index[s], achsen);
            // Written as negated comparisons so that a width or height that is not a number
            // rejects the peak.
            if (!(k->FHHM_min <= w && w <= k->FWHM_max) || !(YWertAtX(spek, achsen, p) > leastHeight))
                continue;
            // Set only after position, width and height have passed. A peak at the right place
            // with the wrong width therefore leaves an absent criterion reporting "absent".
            met = true;
            const auto [flag, text] = side(k->Desired);
            switch (k->peaktype) {
            case peaktype::Plain:
                *flag = true;
                *text += general(p, m + 5) + LineBreak + width(w, m + 2) + k->Text + LineBreak + LineBreak;
                break;
            case peaktype::Present:
                *flag = true;
                *text += general(p, m + 5) + " present" + LineBreak + width(w, m + 2) + k->Text + LineBreak + LineBreak;
                if (k->indiv_threshold > 0)
                    presentWithOwnThreshold = true;
                break;
            case peaktype::Exclusive:
                // Only remembered here, because whether it is the sole peak is decided after the
                // loop. A later match overwrites an earlier one.
                exclusiveSeen = true;
                exclusive = {k->Desired, k->Text, p, w};
                break;
            default: break; // absent: the peak is there, nothing to report
            }
        }
        if (!met && k->peaktype == peaktype::Absent) {
            const auto [flag, text] = side(k->Desired);
            *flag = true;
            *text += general(k->Position, 5) + " absent" + LineBreak + k->Text + LineBreak + LineBreak;
        }
    }

    // An exclusive peak counts when the whole spectrum shows that one peak only.
    if (exclusiveSeen && ownThreshold)
        peaks = search(values.ScreeningThreshold);
    // The count is taken at the common threshold, for which peaks was searched again if the last
    // criterion used its own. A present peak found with its own threshold rules the exclusive
    // verdict out, as that peak may be missing from the common list.
    if (exclusiveSeen && peaks.index.size() == 1 && !presentWithOwnThreshold) {
        const auto [flag, text] = side(exclusive.desired);
        *flag = true;
        *text += general(exclusive.p, 5) + " exclusive" + LineBreak + width(exclusive.w, m + 2) + exclusive.text +
                 LineBreak + LineBreak;
    }

    if (desiredFound && undesiredFound)
        res.Result = screeningresult::Both;
    else if (desiredFound)
        res.Result = screeningresult::Desired;
    else if (undesiredFound)
        res.Result = screeningresult::Undesired;
    return res;
}

// ---- the settings file ------------------------------------------------------------------------

namespace {

// The least bytes one criterion takes in a file of a version.
std::size_t criterionBytes(double version)
{
    // Four doubles and the side byte make 33 bytes. Version 64 adds the peak type (37), version 80
    // the threshold and the two bytes an empty text takes (47).
    std::size_t n = 4 * 8 + 1;
    if (version >= 64)
        n += 4;
    if (version >= 80)
        n += 8 + 2;
    return n;
}

} // namespace

// Fields go into file as they are read, so an exception midway leaves the earlier ones filled in.
// The version read first decides which later fields are expected.
bool ReadScreeningSettings(ByteReader& in, ScreeningFile& file)
{
    if (ReadUtf8String16(in) != ScreeningMagic)
        return false;
    file.version = in.f64le();
    file.threshold = in.f64le();
    file.prominence = in.i32le();
    if (file.version >= 48) {
        file.noiseFloor = in.i32le();
        file.resultRate = in.i32le();
    }
    file.desiredName = ReadUtf8String16(in);
    file.undesiredName = ReadUtf8String16(in);
    file.desiredSound = ReadUtf8String16(in);
    file.undesiredSound = ReadUtf8String16(in);
    const std::int32_t n = in.i32le();
    // Checked before the loop so that a damaged count cannot start a huge read. The product is
    // formed in 64 bits and cannot overflow; 10 rows of version 80 need at least 470 bytes.
    if (n < 0 || static_cast<std::uint64_t>(n) * criterionBytes(file.version) > in.remaining())
        throw ReadError("The criteria count " + std::to_string(n) + " does not match the file's size");
    file.rows.clear();
    // Set before the first row is read, so a file ending among the rows still counts as having
    // reached them.
    file.rowsRead = true;
    for (std::int32_t i = 0; i < n; ++i) {
        TScreeningPeak k;
        k.Position = in.f64le();
        k.Tolerance = in.f64le();
        k.FHHM_min = in.f64le();
        k.FWHM_max = in.f64le();
        k.Desired = in.u8() == 1;
        if (file.version >= 64)
            k.peaktype = in.i32le();
        if (file.version >= 80) {
            k.indiv_threshold = in.f64le();
            k.Text = ReadUtf8String16(in);
        }
        // Tested after the whole row is consumed, which keeps the reader in step with the next
        // row. The negated form also turns a position that is not a number into an empty row.
        if (!(k.Position > 0))
            k = TScreeningPeak{}; // an empty row
        file.rows.push_back(std::move(k));
    }
    return true;
}

// Writes version 80 whatever file.version says, and therefore the full set of fields that
// ReadScreeningSettings expects from that version.
std::vector<std::uint8_t> WriteScreeningSettings(const ScreeningFile& file)
{
    ByteWriter out;
    WriteUtf8String16(out, ScreeningMagic);
    out.f64le(80.0);
    // Missing numbers are replaced by the same defaults that ScreeningValues starts with; missing
    // names become empty texts.
    out.f64le(file.threshold.value_or(1.0));
    out.i32le(file.prominence.value_or(2));
    out.i32le(file.noiseFloor.value_or(100));
    out.i32le(file.resultRate.value_or(700));
    WriteUtf8String16(out, file.desiredName.value_or(""));
    WriteUtf8String16(out, file.undesiredName.value_or(""));
    WriteUtf8String16(out, file.desiredSound.value_or(NoSoundName));
    WriteUtf8String16(out, file.undesiredSound.value_or(NoSoundName));
    out.i32le(static_cast<std::int32_t>(file.rows.size()));
    for (const TScreeningPeak& k : file.rows) {
        const bool empty = !(k.Position > 0);
        out.f64le(empty ? 0.0 : k.Position);
        out.f64le(empty ? 0.0 : k.Tolerance);
        out.f64le(empty ? 0.0 : k.FHHM_min);
        out.f64le(empty ? 0.0 : k.FWHM_max);
        out.u8(!empty && k.Desired ? 1 : 0);
        out.i32le(empty ? peaktype::Plain : k.peaktype);
        // A threshold of 0 or less means "none" and is normalized to -1, matching the test
        // indiv_threshold > 0 used while screening.
        out.f64le(empty || !(k.indiv_threshold > 0) ? -1.0 : k.indiv_threshold);
        WriteUtf8String16(out, empty ? std::string() : k.Text);
    }
    return out.take();
}

} // namespace ardeno
