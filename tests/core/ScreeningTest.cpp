/*
 * Runs peak screening on synthetic Gaussian spectra and compares the verdict code and the report
 * texts of both sides with literal values. The helpers build a spectrum, its display axes and
 * single criteria, and screen() hands them with a noise floor to CalcScreeningResult. A second
 * group writes settings files field by field for several format versions and reads them back, also
 * with a foreign header, a row count that is too large and a cut header. The last test swaps the
 * process-wide sound player for a recorder. No fixture guards the shared state here, so a test
 * that changes options, smoothing settings or the player sets them again itself.
 */
#include "core/Screening.h"

#include "core/Bytes.h"
#include "core/Errors.h"
#include "core/Options.h"
#include "core/Smoothing.h"
#include "core/Utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

// The width at half height is about 2.355 times sigma, so the default of 1 gives the 2.4 nm that
// lie within the default width range 1..20 of crit() and outside a range of 10..20.
struct Band {
    double centre, height, sigma = 1.0;
};

// A counts spectrum over 400..600 nm: bands (FWHM 2.4 nm) on an offset of 50 counts.
SpekPtr counts(const std::vector<Band>& bands, double dX = 0.1)
{
    SpekPtr s = NewSpek();
    s->xachse = xunit::Nanometer;
    s->yachse = yunit::Counts;
    s->StartX = 400;
    s->dX = dX;
    // Rounded and not cut off, because 200 / dX may land just below a whole number. The extra
    // point puts 600 nm into the record: a step of 0.1 gives 2001 points, 0.4 gives 501.
    const int n = static_cast<int>(std::lround(200 / dX)) + 1;
    for (int i = 0; i < n; ++i) {
        const double x = 400 + i * dX;
        double y = 50;
        for (const Band& b : bands)
            y += b.height * std::exp(-0.5 * std::pow((x - b.centre) / b.sigma, 2));
        s->OrdinatenWerte.push_back(y);
    }
    s->AnzahlWerte = n;
    return s;
}

Achsdata countsAxes()
{
    Achsdata a;
    a.XTyp = xunit::Nanometer;
    a.YTyp = yunit::Intensity; // counts shown as they are
    return a;
}

// A criterion: position, tolerance, widths 1..20, type, side, hint.
TScreeningPeak crit(double position, int type, bool desired, std::string hint, double tolerance = 3,
                    double ownThreshold = -1, double wmin = 1, double wmax = 20)
{
    TScreeningPeak k;
    k.Position = position;
    k.Tolerance = tolerance;
    k.FHHM_min = wmin;
    k.FWHM_max = wmax;
    k.indiv_threshold = ownThreshold;
    k.peaktype = type;
    k.Desired = desired;
    k.Text = std::move(hint);
    return k;
}

// Settings other than the floor and the list keep the defaults of ScreeningValues, so the cases
// depend on its default threshold and prominence.
TScreeningResult screen(const Spek_Type& s, std::vector<TScreeningPeak> criteria, int noiseFloor = 100)
{
    ScreeningValues v;
    v.ScreeningNoiseFloor = noiseFloor;
    v.ScreeningPeakList = std::move(criteria);
    return CalcScreeningResult(s, countsAxes(), v);
}

TEST(Screening, VerdictsOfCriteriaOnSmallSpectra)
{
    using namespace peaktype;
    const std::vector<Band> two = {{450.2, 1000}, {520.4, 800}};
    // The result is 0 for hits on the desired side, 1 for the undesired side, 2 for both and 3 for
    // none. A hit adds three lines: position and type word (none for a plain peak), the hint, and
    // an empty line. A peak that was found reports its own position, 450.2 for a criterion at 450,
    // while an absent one reports the position of the criterion, such as 480.
    const struct {
        const char* what;
        std::vector<Band> bands;
        std::vector<TScreeningPeak> criteria;
        int result;
        std::string desired, undesired;
    } cases[] = {
        {"a plain desired peak", two, {crit(450, Plain, true, "A")}, 0, "450.2\r\nA\r\n\r\n", ""},
        {"present and undesired", two, {crit(520, Present, false, "B")}, 1, "", "520.4 present\r\nB\r\n\r\n"},
        {"both sides", two, {crit(450, Plain, true, "A"), crit(520, Plain, false, "B")}, 2, "450.2\r\nA\r\n\r\n",
         "520.4\r\nB\r\n\r\n"},
        {"nothing in the window", two, {crit(480, Plain, true, "A")}, 3, "", ""},
        {"absent when missing", two, {crit(480, Absent, true, "C")}, 0, "480 absent\r\nC\r\n\r\n", ""},
        {"absent stays quiet when present", two, {crit(450, Absent, true, "C")}, 3, "", ""},
        {"too narrow a width range", two, {crit(450, Plain, true, "A", 3, -1, 10, 20)}, 3, "", ""},
        {"zero tolerance never matches; absent then reports", two, {crit(450, Absent, false, "Z", 0)}, 1, "",
         "450 absent\r\nZ\r\n\r\n"},
        {"two matching peaks in one window", {{450, 1000}, {458, 900}, {520, 800}},
         {crit(454, Plain, true, "W", 6)}, 0, "450\r\nW\r\n\r\n458\r\nW\r\n\r\n", ""},
        {"the last peak of the spectrum", {{450, 1000}, {595, 900}}, {crit(595, Plain, true, "L")}, 0,
         "595\r\nL\r\n\r\n", ""},
        {"exclusive with one peak in the spectrum", {{450.2, 1000}}, {crit(450, Exclusive, false, "E")}, 1, "",
         "450.2 exclusive\r\nE\r\n\r\n"},
        {"exclusive with two peaks", two, {crit(450, Exclusive, false, "E")}, 3, "", ""},
        {"an own threshold above the peak finds nothing; absent reports", two,
         {crit(520, Absent, true, "O", 3, 90)}, 0, "520 absent\r\nO\r\n\r\n", ""},
        {"after an own threshold the global one is used again", two,
         {crit(450, Present, true, "P", 3, 90), crit(520, Plain, false, "Q")}, 2, "450.2 present\r\nP\r\n\r\n",
         "520.4\r\nQ\r\n\r\n"},
    };
    for (const auto& c : cases) {
        const SpekPtr s = counts(c.bands);
        const TScreeningResult r = screen(*s, c.criteria);
        EXPECT_EQ(r.Result, c.result) << c.what;
        EXPECT_EQ(r.DesiredValues, c.desired) << c.what;
        EXPECT_EQ(r.UndesiredValues, c.undesired) << c.what;
    }
}

TEST(Screening, NoiseFloorAndNoPeaks)
{
    // The range of this spectrum is exactly 1000 counts.
    const SpekPtr s = counts({{500, 1000}});
    // A range equal to the floor still counts as signal and one count less than the floor is
    // noise, so the limit itself has to pass.
    EXPECT_NE(screen(*s, {crit(500, peaktype::Plain, true, "")}, 1000).Result, screeningresult::Noise);
    EXPECT_EQ(screen(*s, {crit(500, peaktype::Plain, true, "")}, 1001).Result, screeningresult::Noise);
    // A flat spectrum above the floor: no peak, no verdict, even for an absent criterion.
    SpekPtr flat = counts({});
    flat->OrdinatenWerte.back() = 300; // a range of 250 counts, but only a rising edge
    // The range of 250 passes the default floor of 100, so the empty verdict comes from the
    // missing peaks and not from noise. With peaks elsewhere in the spectrum the same criterion
    // would report 480 as absent, as in the table above.
    const TScreeningResult r = screen(*flat, {crit(480, peaktype::Absent, true, "C")});
    EXPECT_EQ(r.Result, screeningresult::NoResult);
    EXPECT_TRUE(r.DesiredValues.empty());
}

TEST(Screening, PositionDigitsFollowTheStep)
{
    // Six significant digits below a step of 0.4 (one decimal more), five from there on.
    const struct {
        // 450.123 has three digits before the point, so six significant digits leave 3 decimals
        // and five leave 2. The step of 0.4 itself already belongs to the coarser side.
        double dX;
        std::size_t decimals;
    } cases[] = {{0.05, 3}, {0.4, 2}};
    for (const auto& c : cases) {
        const SpekPtr s = counts({{450.123, 1000}}, c.dX);
        const TScreeningResult r = screen(*s, {crit(450, peaktype::Plain, true, "")});
        const std::string position = r.DesiredValues.substr(0, r.DesiredValues.find('\r'));
        // Just the first decimal is compared, since the position found may differ from 450.123 in
        // the later ones. Taking off the four characters of "450." then leaves the number of
        // decimals.
        ASSERT_TRUE(position.starts_with("450.1")) << position;
        EXPECT_EQ(position.size() - 4, c.decimals) << position;
    }
}

TEST(Screening, EqualPositionsRunLaterFirstAndBaselineOptionsComeBack)
{
    // Both values differ from the ones set at the end of the test, so a run that leaves its own
    // baseline settings behind, or puts back fixed ones, is noticed.
    options().Process_Baseline_BaselineType = baselinekind::Scattering;
    smoothingSettings().AdaptiveCoarseness = 33;
    const SpekPtr s = counts({{450, 1000}});
    const TScreeningResult r =
        screen(*s, {crit(450, peaktype::Plain, true, "first"), crit(450, peaktype::Plain, true, "second")});
    EXPECT_EQ(r.DesiredValues, "450\r\nsecond\r\n\r\n450\r\nfirst\r\n\r\n");
    EXPECT_EQ(options().Process_Baseline_BaselineType, baselinekind::Scattering);
    EXPECT_EQ(smoothingSettings().AdaptiveCoarseness, 33);
    // Set back by hand, as the settings outlive the test. The checks above are EXPECT and not
    // ASSERT, so a failing one still lets these lines run.
    options().Process_Baseline_BaselineType = baselinekind::Adaptive;
    smoothingSettings().AdaptiveCoarseness = 15;
}

TEST(Screening, FallingDisplayXIsScannedFromItsLowEnd)
{
    // Stored in nm, screened in wavenumbers: the positions fall with the index.
    const SpekPtr s = counts({{450, 1000}, {520, 800}});
    Achsdata a = countsAxes();
    a.XTyp = xunit::Wavenumber;
    ScreeningValues v;
    // The criteria lie at 1e7 / 520 = 19230.8 and 1e7 / 450 = 22222.2. A band 2.355 nm wide is
    // about 87 wide at the first and 116 at the second, so the upper width is 200 here; the usual
    // 20 would reject both.
    v.ScreeningPeakList = {crit(1e7 / 520, peaktype::Plain, true, "B", 20, -1, 1, 200),
                           crit(1e7 / 450, peaktype::Plain, true, "A", 20, -1, 1, 200)};
    const TScreeningResult r = CalcScreeningResult(*s, a, v);
    EXPECT_EQ(r.Result, screeningresult::Desired);
    EXPECT_NE(r.DesiredValues.find("B"), std::string::npos);
    EXPECT_NE(r.DesiredValues.find("A"), std::string::npos);
}

// ---- the settings file ----------------------------------------------------------------------

// A file of a version: header, then the given criteria as that version writes them.
std::vector<std::uint8_t> fileOf(double version, const std::vector<TScreeningPeak>& rows, int n = -1)
{
    ByteWriter w;
    WriteUtf8String16(w, "TQScreeningSettings");
    w.f64le(version);
    w.f64le(2.5);
    w.i32le(4);
    // The layout grows with the version: noise floor and result rate come with 48, the type of a
    // row with 64, its own threshold and hint with 80. The order of the writes is the file format,
    // so a new field needs its own version test at its place.
    if (version >= 48) {
        w.i32le(300);
        w.i32le(900);
    }
    for (const char* t : {"good", "bad", "no sound", "chord.wav"})
        WriteUtf8String16(w, t);
    // A given n replaces the true row count, which lets a file promise more rows than follow.
    w.i32le(n < 0 ? static_cast<std::int32_t>(rows.size()) : n);
    for (const TScreeningPeak& k : rows) {
        w.f64le(k.Position);
        w.f64le(k.Tolerance);
        w.f64le(k.FHHM_min);
        w.f64le(k.FWHM_max);
        w.u8(k.Desired ? 1 : 0);
        if (version >= 64)
            w.i32le(k.peaktype);
        if (version >= 80) {
            w.f64le(k.indiv_threshold);
            WriteUtf8String16(w, k.Text);
        }
    }
    return w.take();
}

TEST(ScreeningFileTest, VersionsReadWhatTheyHold)
{
    const TScreeningPeak full = crit(450, peaktype::Absent, true, "hint", 2, 5, 1, 9);
    // The flags tell which fields a version holds. For the others the reader has to leave the
    // defaults: no noise floor, a plain type, an own threshold of -1 and an empty hint.
    const struct {
        double version;
        bool rates, type, own;
    } cases[] = {{40, false, false, false}, {48, true, false, false}, {64, true, true, false}, {80, true, true, true}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes = fileOf(c.version, {full, TScreeningPeak{}});
        ByteReader in(bytes);
        ScreeningFile f;
        ASSERT_TRUE(ReadScreeningSettings(in, f)) << c.version;
        EXPECT_EQ(f.threshold, 2.5);
        EXPECT_EQ(f.prominence, 4);
        EXPECT_EQ(f.noiseFloor.has_value(), c.rates) << c.version;
        EXPECT_EQ(f.desiredName, "good");
        EXPECT_EQ(f.undesiredSound, "chord.wav");
        ASSERT_EQ(f.rows.size(), 2u);
        EXPECT_EQ(f.rows[0].peaktype, c.type ? peaktype::Absent : peaktype::Plain) << c.version;
        EXPECT_EQ(f.rows[0].indiv_threshold, c.own ? 5.0 : -1.0) << c.version;
        EXPECT_EQ(f.rows[0].Text, c.own ? "hint" : "") << c.version;
        EXPECT_TRUE(f.rows[0].Desired);
        EXPECT_EQ(f.rows[1].Position, 0.0); // empty row
        // Reaching the end exactly shows that the reader took as many bytes as this version
        // writes; a field too many or too few would shift what follows.
        EXPECT_TRUE(in.atEnd()) << c.version;
    }
}

TEST(ScreeningFileTest, WrittenFilesReadBackAndBadFilesAreNamed)
{
    ScreeningFile f;
    f.threshold = 3.5;
    f.prominence = 5;
    f.noiseFloor = 200;
    f.resultRate = 800;
    f.desiredName = "fine";
    f.undesiredName = "fake";
    f.desiredSound = "no sound";
    f.undesiredSound = "bell.wav";
    // An empty row stands between two filled ones and has to keep its place, and the first row
    // carries a type and an own threshold, so the written layout must hold both.
    f.rows = {crit(450, peaktype::Exclusive, false, "x", 2, 4), TScreeningPeak{}, crit(600, peaktype::Plain, true, "")};
    const std::vector<std::uint8_t> bytes = WriteScreeningSettings(f);
    ByteReader in(bytes);
    ScreeningFile back;
    ASSERT_TRUE(ReadScreeningSettings(in, back));
    EXPECT_EQ(back.rows, f.rows);
    EXPECT_EQ(back.resultRate, 800);

    // Another kind of file: nothing read.
    ByteWriter other;
    WriteUtf8String16(other, "SomethingElse");
    ByteReader o(other.buffer());
    ScreeningFile none;
    // A foreign header is answered with false and not with an exception, and the threshold stays
    // unset.
    EXPECT_FALSE(ReadScreeningSettings(o, none));
    EXPECT_FALSE(none.threshold);

    // A count the bytes cannot hold, and a file cut in its header: the fields before stay.
    const std::vector<std::uint8_t> lying = fileOf(80, {crit(450, 0, true, "")}, 1000000);
    ByteReader l(lying);
    ScreeningFile partial;
    // One complete row follows the count of a million, yet no row is kept: the count is refused as
    // a whole.
    EXPECT_THROW(ReadScreeningSettings(l, partial), ReadError);
    EXPECT_EQ(partial.desiredName, "good");
    EXPECT_TRUE(partial.rows.empty());
    std::vector<std::uint8_t> cut = fileOf(80, {});
    cut.resize(45); // within the result rate
    ByteReader c(cut);
    ScreeningFile head;
    EXPECT_THROW(ReadScreeningSettings(c, head), ReadError);
    EXPECT_EQ(head.prominence, 4);
    // The prominence lies before the cut and stays, while rowsRead is still false because the row
    // list was not reached. This sets a cut header apart from a file whose list is empty.
    EXPECT_FALSE(head.rowsRead);
}

TEST(ScreeningSounds, OnlyListedFilesPlay)
{
    struct Recorder : SoundPlayer {
        std::vector<std::string> played;
        void play(const std::string& f) override { played.push_back(f); }
    } rec;
    // The player is held by pointer and rec lives on the stack of this test, so it has to be taken
    // out again before the test ends.
    setSoundPlayer(&rec);
    EXPECT_FALSE(playScreeningSound("no sound"));
    EXPECT_FALSE(playScreeningSound("../../etc/passwd"));
    EXPECT_FALSE(playScreeningSound("missing.wav"));
    EXPECT_TRUE(rec.played.empty());
    setSoundPlayer(nullptr);
    // Without a player the getter throws instead of handing out a null reference.
    EXPECT_THROW(soundPlayer(), std::logic_error);
}

} // namespace
