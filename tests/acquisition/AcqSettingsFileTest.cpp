// The acquisition settings file: every entry and device block written and read back at the
// versions that changed the layout, and damaged files that must end in our read error.

#include "acquisition/AcqSettingsFile.h"
#include "acquisition/CalibrateDialog.h"
#include "acquisition/DeviceDriver.h"
#include "core/Bytes.h"
#include "core/Errors.h"
#include "core/Utils.h"

#include <gtest/gtest.h>

using namespace ardeno;

namespace {

// Every value away from its default, so that a field that is not written or not read shows.
AcqSettings everythingSet()
{
    AcqSettings s;
    s.exposureTime = 250;
    s.floatExposureTime = 2.5;
    s.acquisitionMode = 4;
    s.loopTime = 7;
    s.averaging = true;
    s.averagesNumber = 12;
    s.targetXAxis = 2;
    s.jacobian = true;
    s.polynomOrder = 2;
    // Order 2 stands for four coefficients (order 0 for two, see CoefficientsOnly), so the fifth
    // stays zero here; another value there would not survive the round trip.
    s.coefficients = {400.5, 0.25, -1e-5, 3e-9, 0};
    s.mergeMultiChannel = true;
    s.liveSaving = {true, "/data/run", 1, 4, false, "scan", true, true, false, true, 17, 5, 2};
    s.spectrumNames = {false, "probe ", true, false, true, true, 9, 4, 1};
    s.postProcessing = {false, true, true, true, true, true, true, true, true, true, "screen.tqs", true};
    s.webcam = {1, 2, 300, 40, true, true, true, 450, 650, 3};
    s.brennix = {false, true, 0};
    s.avantes.startPixel = 10;
    s.avantes.stopPixel = 2000;
    s.avantes.correctDD = false;
    s.avantes.triggerMode = 2;
    s.avantes.triggerSource = 1;
    s.avantes.triggerType = 1;
    s.avantes.flashesPerScan = 3;
    s.avantes.laserDelay = 100;
    s.avantes.laserWidth = 20;
    s.avantes.laserWl = 785;
    s.avantes.correctNL = true;
    s.avantes.coolingEnabled = true;
    s.avantes.coolingTemp = -10;
    s.avantes.defectPixels = {"12", "800"};
    s.avantes.correctSens = false;
    s.oceanOptics = {true, false, false, true, 3};
    AndorBlock& a = s.andor;
    a.detectorTemp = -70;
    a.readoutMode = 3;
    a.centre = 128;
    a.height = 20;
    a.shutterMode = 1;
    a.shutterType = 0;
    a.openingTime = 50;
    a.closingTime = 60;
    a.laserSlope = 2;
    a.laserThreshold = 56;
    a.tecOn = false;
    a.hsSpeed = 2;
    a.preAmpGain = 1;
    a.flipX = true;
    a.indivCalibration = true;
    a.mergeTracks = true;
    a.trackNumber = 2;
    // Nonzero fifth values, 5 and 10, let the round trip tell files with four values per track
    // from those with five.
    a.trackCoefficients = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}};
    a.randomTracks = {10, 20, 30, 40};
    s.wasatch = {false, true, 15, true, 70};
    s.aseq = {1, true, 2, 3, false, true};
    return s;
}

// Decodes into a copy of the settings passed in, so fields the file does not hold keep their
// values. No edition flags are set, and a decode that returns false is recorded as a failure
// without ending the test.
AcqSettings readBack(const std::vector<std::uint8_t>& bytes, AcqSettings into = {})
{
    EXPECT_TRUE(decodeAcqSettings(into, bytes, {}));
    return into;
}

// A file of the header and the given entries, written by hand.
struct FileBuilder {
    // Values are appended raw and in call order, with no check against an entry's layout, so a
    // test can write impossible counts or stop in the middle of a block. An int takes four bytes,
    // a double eight, a bool one, and a text goes through WriteUtf8String16.
    ByteWriter w;
    explicit FileBuilder(double version = AcqSettingsVersion, const char* magic = AcqSettingsMagic)
    {
        WriteUtf8String16(w, magic);
        w.f64le(version);
    }
    FileBuilder& key(const char* k)
    {
        WriteUtf8String16(w, k);
        return *this;
    }
    FileBuilder& i(int v)
    {
        w.i32le(v);
        return *this;
    }
    FileBuilder& d(double v)
    {
        w.f64le(v);
        return *this;
    }
    FileBuilder& b(bool v)
    {
        w.u8(v);
        return *this;
    }
    FileBuilder& s(const char* v)
    {
        WriteUtf8String16(w, v);
        return *this;
    }
    std::vector<std::uint8_t> bytes() const { return w.buffer(); }
};

} // namespace

// Each device kind's block at each version that changed a layout: what the version holds
// comes back, what it does not hold keeps the reader's value.
TEST(AcqSettingsFile, RoundTripPerBlockAndVersion)
{
    const AcqSettings full = everythingSet();
    const AcqSettings none;
    const int types[] = {devicetype::Webcam, devicetype::Brennix, devicetype::Avantes, devicetype::OceanOptics,
                         devicetype::Andor,  devicetype::Rkv,     devicetype::Wasatch, devicetype::Aseq,
                         devicetype::Pyxo,   devicetype::Ibsen};
    // The versions lie on both sides of the limits tested below: 64 is below all of them, 80
    // brings the track records, 120 has passed 88, 96, 100 and 108 but not 124, and 140, 144 and
    // 148 are limits themselves.
    for (double version : {64.0, 80.0, 120.0, 140.0, 144.0, 148.0})
        for (int type : types) {
            SCOPED_TRACE("version " + std::to_string(version) + ", device type " + std::to_string(type));
            AcqSettingsWriteOptions o;
            o.deviceType = type;
            o.version = version;
            const AcqSettings r = readBack(encodeAcqSettings(full, o));

            EXPECT_EQ(r.exposureTime, full.exposureTime);
            EXPECT_EQ(r.floatExposureTime, full.floatExposureTime);
            EXPECT_EQ(r.acquisitionMode, full.acquisitionMode);
            EXPECT_EQ(r.loopTime, full.loopTime);
            EXPECT_EQ(r.averaging, full.averaging);
            EXPECT_EQ(r.averagesNumber, full.averagesNumber);
            EXPECT_EQ(r.targetXAxis, full.targetXAxis);
            EXPECT_EQ(r.jacobian, full.jacobian);
            EXPECT_EQ(r.polynomOrder, full.polynomOrder);
            EXPECT_EQ(r.coefficients, full.coefficients);
            EXPECT_EQ(r.mergeMultiChannel, full.mergeMultiChannel);
            EXPECT_EQ(r.liveSaving, version >= 88 ? full.liveSaving : none.liveSaving);
            EXPECT_EQ(r.spectrumNames, version >= 96 ? full.spectrumNames : none.spectrumNames);
            // Three cases: at 64 and 80 the whole entry is absent, at 120 and 140 it comes without
            // mixAnalysis, from 144 on it is complete.
            AcqPostProcessing post = version >= 108 ? full.postProcessing : none.postProcessing;
            if (version < 144)
                post.mixAnalysis = none.postProcessing.mixAnalysis;
            EXPECT_EQ(r.postProcessing, post);

            // One file holds the block of one device type, so the other blocks must come back at
            // their defaults. For Pyxo and Ibsen that goes for all the blocks compared here.
            EXPECT_EQ(r.webcam, type == devicetype::Webcam ? full.webcam : none.webcam);
            EXPECT_EQ(r.brennix, type == devicetype::Brennix ? full.brennix : none.brennix);
            EXPECT_EQ(r.oceanOptics, type == devicetype::OceanOptics ? full.oceanOptics : none.oceanOptics);
            EXPECT_EQ(r.wasatch, type == devicetype::Wasatch ? full.wasatch : none.wasatch);
            AvantesBlock avantes = type == devicetype::Avantes ? full.avantes : none.avantes;
            // Of the tested versions, 64 and 80 fall below this limit; correctSens is then missing
            // from the block while its other fields are still read.
            if (version < 100)
                avantes.correctSens = none.avantes.correctSens;
            EXPECT_EQ(r.avantes, avantes);
            AseqBlock aseq = type == devicetype::Aseq ? full.aseq : none.aseq;
            if (version < 148) {
                aseq.darkSubtraction = none.aseq.darkSubtraction;
                aseq.sensitivityCorrection = none.aseq.sensitivityCorrection;
            }
            EXPECT_EQ(r.aseq, aseq);
            AndorBlock andor = none.andor;
            // Both types write the same block, so Rkv is checked against the Andor values too.
            if (type == devicetype::Andor || type == devicetype::Rkv) {
                andor = full.andor;
                // Just 64 lacks the track records; trackNumber is missing along with the list
                // because it comes from the record count.
                if (version < 80) {
                    andor.indivCalibration = none.andor.indivCalibration;
                    andor.mergeTracks = none.andor.mergeTracks;
                    andor.trackNumber = none.andor.trackNumber;
                    andor.trackCoefficients = none.andor.trackCoefficients;
                }
                if (version < 124)
                    andor.randomTracks = none.andor.randomTracks;
                // At 80 and 120 the set {6, 7, 8, 9, 10} comes back as {6, 7, 8, 9, 0}; at 64 the
                // loop runs over the default list.
                if (version < 140)
                    for (auto& set : andor.trackCoefficients)
                        set[4] = 0; // four per track before
            }
            EXPECT_EQ(r.andor, andor);
        }
}

// The entries whose presence depends on the edition, and the float exposure key.
TEST(AcqSettingsFile, EditionEntriesAndExposureKeys)
{
    AcqSettings full = everythingSet();
    full.laserUse = true;
    full.connectionType = 1;
    full.comPort = "/dev/ttyUSB1";
    full.postProcessing.spikeRemoval = true;
    AcqSettingsWriteOptions o;
    // These two switch on the writing of the optional entries; whether a reader takes them is
    // decided separately by the third argument of decodeAcqSettings.
    o.laserBlock = true;
    o.madSpikeRemoval = true;

    // The edition with laser control and MAD spike removal takes both.
    AcqSettings r;
    ASSERT_TRUE(decodeAcqSettings(r, encodeAcqSettings(full, o), {true, true}));
    EXPECT_TRUE(r.laserUse);
    EXPECT_EQ(r.connectionType, 1);
    EXPECT_EQ(r.comPort, "/dev/ttyUSB1");
    EXPECT_TRUE(r.comPortRead);
    EXPECT_TRUE(r.postProcessing.spikeRemoval);

    // Another edition reads over the port and the MAD switch, and takes the post-processing
    // entry's spike removal instead.
    full.postProcessing.spikeRemoval = false;
    AcqSettings other;
    // Starts as true while the file says false, so the false expected below must have been read
    // from the file.
    other.postProcessing.spikeRemoval = true;
    ASSERT_TRUE(decodeAcqSettings(other, encodeAcqSettings(full, o), {}));
    EXPECT_FALSE(other.comPortRead);
    EXPECT_EQ(other.comPort, "none");
    EXPECT_FALSE(other.postProcessing.spikeRemoval);

    // A version-64 file names the port by its list index; one of version 70 wrote no value.
    full.comPortIndex = 2;
    o.version = 64;
    AcqSettings old;
    ASSERT_TRUE(decodeAcqSettings(old, encodeAcqSettings(full, o), {true, true}));
    EXPECT_EQ(old.comPortIndex, 2);
    o.version = 70;
    AcqSettings between;
    ASSERT_TRUE(decodeAcqSettings(between, encodeAcqSettings(full, o), {true, true}));
    EXPECT_FALSE(between.comPortRead);
    EXPECT_EQ(between.mergeMultiChannel, full.mergeMultiChannel);

    // "floatexposuretime" sets only the float value, "exposuretime" alone the whole value.
    AcqSettings f;
    ASSERT_TRUE(decodeAcqSettings(f, FileBuilder().key("floatexposuretime").d(0.75).bytes(), {}));
    EXPECT_EQ(f.floatExposureTime, 0.75);
    EXPECT_EQ(f.exposureTime, 100);
}

// Indexes outside their lists leave the field; a coefficient count outside 2..5 is an error.
TEST(AcqSettingsFile, ValuesOutOfRange)
{
    // The start values differ from those in the file, so that a refused index shows as no change.
    AcqSettings s;
    s.acquisitionMode = 1;
    s.targetXAxis = 1;
    s.liveSaving.saveType = 2;
    s.andor.readoutMode = 1;
    s.andor.shutterMode = 2;
    // The bad indexes are 7 and -1 in the first two entries, 99 as the save type, and 4 and 9 as
    // the Andor readout and shutter modes. The 5 behind the 99 is the batch size, which is valid
    // and must be taken; a refused index still uses up its four bytes, or the values after it
    // would shift.
    const auto bytes = FileBuilder()
                           .key("acquisitionmode").i(7)
                           .key("targetxaxis").i(-1)
                           .key("LiveSaving").b(true).s("").i(99).i(5).b(true).s("x").b(false).b(false).b(false)
                           .b(false).i(1).i(3).s("+")
                           .key("Andorcam").i(-60).i(4).i(1).i(1).i(9).i(0).i(1).i(1).d(0).d(0).b(true).i(0).i(0)
                           .b(false).b(false).b(false).i(0).i(0)
                           .bytes();
    ASSERT_TRUE(decodeAcqSettings(s, bytes, {}));
    EXPECT_EQ(s.acquisitionMode, 1);
    EXPECT_EQ(s.targetXAxis, 1);
    EXPECT_EQ(s.liveSaving.saveType, 2);
    EXPECT_EQ(s.liveSaving.separator, 0);
    EXPECT_EQ(s.andor.readoutMode, 1);
    EXPECT_EQ(s.andor.shutterMode, 2);
    EXPECT_EQ(s.liveSaving.batchSize, 5); // the values around them are read

    // 1 and 6 lie just outside the allowed 2 to 5, and 0x7FFFFFFF is the largest count the four
    // bytes can hold.
    for (int n : {0, 1, 6, -3, 0x7FFFFFFF}) {
        SCOPED_TRACE(n);
        AcqSettings c;
        c.exposureTime = 1;
        const auto file = FileBuilder().key("exposuretime").i(42).key("coefficients").i(n).d(1).d(2).bytes();
        EXPECT_THROW(decodeAcqSettings(c, file, {}), ReadError);
        EXPECT_EQ(c.exposureTime, 42); // read before the damaged entry
        // Neither the 1 nor the 2 behind the bad count may reach the coefficients.
        EXPECT_EQ(c.coefficients, (std::array<double, 5>{}));
    }
}

// Andor records in full vertical binning: the per-track list grows to the records read.
TEST(AcqSettingsFile, AndorTrackRecordsGrowTheList)
{
    AcqSettings s;
    s.andor.readoutMode = 0;
    // Version 120 has four values per record and no boundary count, so the 3 is followed by
    // exactly twelve values: 1 to 4, 5 to 8 and 9 to 12. The third record must come back with its
    // fifth value filled up as zero.
    const auto bytes = FileBuilder(120)
                           .key("Andorcam").i(-60).i(0).i(1).i(1).i(0).i(0).i(1).i(1).d(0).d(0).b(true).i(0).i(0)
                           .b(false).b(true).b(false).i(3).d(1).d(2).d(3).d(4).d(5).d(6).d(7).d(8).d(9).d(10).d(11)
                           .d(12)
                           .bytes();
    ASSERT_TRUE(decodeAcqSettings(s, bytes, {}));
    ASSERT_EQ(s.andor.trackCoefficients.size(), 3u);
    EXPECT_EQ(s.andor.trackNumber, 3);
    EXPECT_EQ(s.andor.trackCoefficients[2], (std::array<double, 5>{9, 10, 11, 12, 0}));
}

// Damaged files: cut anywhere, huge counts, an unknown key, another magic.
TEST(AcqSettingsFile, DamagedFiles)
{
    AcqSettingsWriteOptions o;
    o.deviceType = devicetype::Andor;
    o.laserBlock = true;
    const std::vector<std::uint8_t> good = encodeAcqSettings(everythingSet(), o);
    // Every length from zero to one byte short is tried. Returning true, returning false and
    // ReadError are all accepted, since a cut may fall between two entries or inside the magic;
    // what fails the test is another exception or a crash.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        AcqSettings s;
        const std::vector<std::uint8_t> part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        try {
            decodeAcqSettings(s, part, {});
        } catch (const ReadError&) {
        }
    }
    // Reading stops when fewer than two bytes follow an entry.
    std::vector<std::uint8_t> trailing = FileBuilder().key("looptime").i(3).bytes();
    // One stray byte is fewer than the two needed to begin another key, so it is ignored and not
    // reported as damage.
    trailing.push_back(0);
    AcqSettings t;
    EXPECT_TRUE(decodeAcqSettings(t, trailing, {}));
    EXPECT_EQ(t.loopTime, 3);

    // Each row must end in ReadError. The Avantes rows differ in what is wrong: 31 is over the
    // limit of 30, while 20 is allowed but only four bytes follow it. The Andor rows try the
    // record count huge and negative, and a boundary count of 400 with just two values behind it.
    // The last row has a good entry before the unknown key and another after it.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"avantes pixel count beyond 30", FileBuilder()
                                               .key("Avantes").i(0).i(1).b(1).i(0).i(0).i(0).i(1).d(0).d(0).d(0).b(0)
                                               .b(0).d(5).i(31).bytes()},
        {"avantes pixel count beyond the bytes", FileBuilder()
                                                     .key("Avantes").i(0).i(1).b(1).i(0).i(0).i(0).i(1).d(0).d(0)
                                                     .d(0).b(0).b(0).d(5).i(20).i(1).bytes()},
        {"andor record count huge", FileBuilder()
                                        .key("Andorcam").i(-60).i(0).i(1).i(1).i(0).i(0).i(1).i(1).d(0).d(0).b(1)
                                        .i(0).i(0).b(0).b(0).b(0).i(0x7FFFFFFF).bytes()},
        {"andor boundary count huge", FileBuilder()
                                          .key("Andorcam").i(-60).i(0).i(1).i(1).i(0).i(0).i(1).i(1).d(0).d(0).b(1)
                                          .i(0).i(0).b(0).b(0).b(0).i(0).i(400).i(1).i(2).bytes()},
        {"negative record count", FileBuilder()
                                      .key("Andorcam").i(-60).i(0).i(1).i(1).i(0).i(0).i(1).i(1).d(0).d(0).b(1)
                                      .i(0).i(0).b(0).b(0).b(0).i(-1).bytes()},
        {"unknown key", FileBuilder().key("averaging").b(true).key("brightness").i(3).key("looptime").i(3).bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AcqSettings s;
        EXPECT_THROW(decodeAcqSettings(s, c.bytes, {}), ReadError);
    }
    AcqSettings u;
    // Index 5 is the unknown-key row; a row added before it moves the index.
    EXPECT_THROW(decodeAcqSettings(u, cases[5].bytes, {}), ReadError);
    EXPECT_TRUE(u.averaging); // the entry before the unknown key

    // Another magic reads nothing and changes nothing.
    AcqSettings m;
    const AcqSettings before = m;
    EXPECT_FALSE(decodeAcqSettings(m, FileBuilder(148, "TQModbusSettings").key("looptime").i(3).bytes(), {}));
    EXPECT_FALSE(decodeAcqSettings(m, {}, {}));
    EXPECT_EQ(m, before);
}

// The coefficient reader of the calibration window stops after the coefficients.
TEST(AcqSettingsFile, CoefficientsOnly)
{
    AcqSettings full = everythingSet();
    // Order 0 means two coefficients, so only 400.5 and 0.25 of the five get into the file.
    full.polynomOrder = 0;
    AcqSettingsWriteOptions o;
    o.deviceType = devicetype::Aseq;
    std::vector<std::uint8_t> bytes = encodeAcqSettings(full, o);
    AcqSettings c;
    // The nines show that the reader also clears the places beyond the coefficients it read;
    // without clearing, the result would be {400.5, 0.25, 9, 9, 9}.
    c.coefficients = {9, 9, 9, 9, 9};
    ASSERT_TRUE(decodeAcqCoefficients(c, bytes));
    EXPECT_EQ(c.polynomOrder, 0);
    EXPECT_EQ(c.coefficients, (std::array<double, 5>{400.5, 0.25, 0, 0, 0}));
    EXPECT_EQ(c.targetXAxis, 2);
    EXPECT_TRUE(c.jacobian);
    EXPECT_EQ(c.exposureTime, 100); // read over, not taken
    EXPECT_THROW(decodeAcqCoefficients(c, FileBuilder().key("coefficients").i(9).bytes()), ReadError);
}

// The lamp file's lines: comma-terminated positions after the name.
TEST(CalibrationLamps, LinePositions)
{
    const struct {
        const char* line;
        std::vector<std::string> positions;
    } cases[] = {
        {"Hg,435.83,546.07,", {"435.83", "546.07"}},
        {"Ne,585.25,588.19,594.48", {"585.25", "588.19"}}, // the last item has no comma behind it
        {"X,1.5,22,3.25,", {"3.25"}},                      // items of three characters or fewer are dropped
        {"Y,500.1,,600.2,", {"500.1"}},                    // an empty item ends the list
        {"Z", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(lampLinePositions(c.line), c.positions);
    }
    // The name is everything before the first comma, inner spaces included.
    EXPECT_EQ(lampName("simulated lamp,435.80,"), "simulated lamp");
}
