/*
 * Turns an acquisition settings record into a flat byte stream and back. The stream opens with a
 * magic string and a version stored as a double, followed by entries made of a text key and its
 * values. Entries carry no length, so for each key and version the reader has to consume just the
 * bytes the writer put there. encodeAcqSettings writes the common entries first and the device's
 * own block last; decodeAcqSettings passes each key to readEntry, which changes the caller's
 * record in place. decodeAcqCoefficients walks the same stream only as far as the calibration
 * coefficients. A field added on the writing side needs the same place and the same version test
 * on the reading side.
 */
#include "acquisition/AcqSettingsFile.h"

#include "acquisition/DeviceDriver.h"
#include "core/Bytes.h"
#include "core/Errors.h"
#include "core/Text.h"
#include "core/Utils.h"

#include <charconv>
#include <optional>
#include <cmath>
#include <string_view>

namespace ardeno {

namespace {

// The position here is the save type held in the record, the number is what goes into the file:
// save type 1 is stored as 28. Reordering the numbers would change what existing files load as.
constexpr int FileTypes[] = {30, 28, 21, 81};
constexpr const char* Separators[] = {"_", "-", " "};

// ---- writing ------------------------------------------------------------------------------

class Out {
public:
    // Each call appends one value and returns the writer, so a chain reads in the order of the
    // bytes in the file. Nothing marks the type of a value in the stream, so the choice between i,
    // d, b and s is itself part of the format.
    explicit Out(ByteWriter& w) : w_(w) {}
    Out& key(std::string_view k)
    {
        WriteUtf8String16(w_, k);
        return *this;
    }
    Out& i(int v)
    {
        w_.i32le(v);
        return *this;
    }
    Out& d(double v)
    {
        w_.f64le(v);
        return *this;
    }
    Out& b(bool v)
    {
        w_.u8(v ? 1 : 0);
        return *this;
    }
    Out& s(std::string_view v)
    {
        WriteUtf8String16(w_, v);
        return *this;
    }

private:
    ByteWriter& w_;
};

// The whole text must be one int after trimming: "12a", "+5", an empty line and a number too large
// for int give nullopt, while "-3" is accepted.
std::optional<int> wholeNumber(std::string_view text)
{
    text = trimBlanks(text);
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return v;
}

// Writes the block of the one device kind given. Fields that came with a later version follow the
// older ones behind a version test, and the read side repeats each test with the same number; if
// the two differ, every entry read afterwards is out of step.
void writeDeviceBlock(Out& o, const AcqSettings& s, int type, double version)
{
    switch (type) {
    case devicetype::Webcam: {
        const WebcamBlock& c = s.webcam;
        o.key("USB_Webcam").i(c.roiStartX).i(c.roiStartY).i(c.roiEndX).i(c.roiEndY).b(c.flip).b(c.spectrumRoi);
        o.b(c.setWlRange).i(c.wlStart).i(c.wlEnd).i(c.format);
        break;
    }
    case devicetype::Brennix:
        o.key("Brennix").i(s.brennix.tempComp ? 1 : 0).b(s.brennix.showBlackPixels).i(s.brennix.xTiming);
        break;
    case devicetype::Avantes: {
        const AvantesBlock& c = s.avantes;
        o.key("Avantes").i(c.startPixel).i(c.stopPixel).b(c.correctDD).i(c.triggerMode).i(c.triggerSource);
        o.i(c.triggerType).i(c.flashesPerScan).d(c.laserDelay).d(c.laserWidth).d(c.laserWl).b(c.correctNL);
        o.b(c.coolingEnabled).d(c.coolingTemp);
        // The first 30 lines; a line that is not a whole pixel number is passed over.
        std::vector<int> pixels;
        for (std::size_t k = 0; k < c.defectPixels.size() && k < MaxDefectPixels; ++k)
            if (const std::optional<int> p = wholeNumber(c.defectPixels[k]))
                pixels.push_back(*p);
        // The count comes before the pixels in the file, so they are gathered first and the count
        // covers only the lines that parsed: "12", "x7" and "40" are written as 2, 12, 40.
        o.i(static_cast<int>(pixels.size()));
        for (int p : pixels)
            o.i(p);
        if (version >= 100)
            o.b(c.correctSens);
        break;
    }
    case devicetype::OceanOptics: {
        const OceanOpticsBlock& c = s.oceanOptics;
        o.key("OceanOptics").b(c.corrDetNonlinearity).b(c.corrElectricalDark).b(c.maskDarkPixels);
        o.b(c.strobeLamp).i(c.externalTriggerMode);
        break;
    }
    // Both kinds share one block and one key, so a file saved for either fills the same fields
    // when loaded.
    case devicetype::Andor:
    case devicetype::Rkv: {
        const AndorBlock& c = s.andor;
        o.key("Andorcam").i(c.detectorTemp).i(c.readoutMode).i(c.centre).i(c.height).i(c.shutterMode);
        o.i(c.shutterType).i(c.openingTime).i(c.closingTime).d(c.laserSlope).d(c.laserThreshold);
        if (version >= 48)
            o.b(c.tecOn).i(c.hsSpeed).i(c.preAmpGain);
        if (version >= 64)
            o.b(c.flipX);
        if (version >= 80) {
            o.b(c.indivCalibration).b(c.mergeTracks);
            // Capped at the limit the reader enforces; a larger count would make the file
            // unreadable from here on.
            const std::size_t m = std::min<std::size_t>(c.trackCoefficients.size(), MaxTrackRecords);
            o.i(static_cast<int>(m));
            // A record holds four coefficients before version 140 and five from then on. The fifth
            // is not stored in the older layout.
            for (std::size_t t = 0; t < m; ++t)
                for (int k = 0; k < (version >= 140 ? 5 : 4); ++k)
                    o.d(c.trackCoefficients[t][static_cast<std::size_t>(k)]);
        }
        if (version >= 124) {
            const std::size_t k = std::min<std::size_t>(c.randomTracks.size(), MaxRandomTrackRows);
            o.i(static_cast<int>(k));
            for (std::size_t j = 0; j < k; ++j)
                o.i(c.randomTracks[j]);
        }
        break;
    }
    case devicetype::Wasatch: {
        const WasatchBlock& c = s.wasatch;
        o.key("Wasatch").b(c.badPixels).b(c.tecOn).d(c.tecValue).b(c.laserRunning).i(c.laserPower);
        break;
    }
    case devicetype::Aseq: {
        const AseqBlock& c = s.aseq;
        o.key("ASEQ").i(c.calibration).b(c.reversed).i(c.externalTrigger).i(c.triggerFront);
        if (version >= 148)
            o.b(c.darkSubtraction).b(c.sensitivityCorrection);
        break;
    }
    default: break; // the other kinds keep no settings of their own in the file
    }
}

// ---- reading ------------------------------------------------------------------------------

class In {
public:
    // The counterpart of Out: each call consumes one value and moves the shared reader on, so
    // calls must follow the order of the writing side. For a flag, any byte but 0 counts as true.
    explicit In(ByteReader& r) : r_(r) {}
    int i() { return r_.i32le(); }
    double d() { return r_.f64le(); }
    bool b() { return r_.u8() != 0; }
    std::string s() { return ReadUtf8String16(r_); }
    // A count of items of itemBytes each: within its bound and the bytes left.
    std::size_t count(int limit, std::uint64_t itemBytes)
    {
        // Checked before the caller allocates or loops, so a damaged count cannot ask for more
        // items than the file can hold. For example, 3 track records of 4 doubles need 3 * 32 = 96
        // bytes still unread. The product is formed in 64 bits so that it does not wrap.
        const int n = i();
        enforce(n >= 0 && n <= limit);
        enforce(static_cast<std::uint64_t>(n) * itemBytes <= r_.remaining());
        return static_cast<std::size_t>(n);
    }
    ByteReader& reader() { return r_; }

private:
    ByteReader& r_;
};

// An index read from the file: taken when within 0..count-1, else the field keeps its value.
void setIndex(int& field, int value, int count)
{
    // Callers pass the value straight from the stream, so it is consumed even when it is refused
    // and the next read still starts at the right byte.
    if (value >= 0 && value < count)
        field = value;
}

// A key matches when it contains the keyword anywhere, so a keyword that is part of another one
// matches both keys. A new key must not contain an existing keyword, or the older branch will
// consume its bytes too.
bool has(std::string_view key, std::string_view keyword)
{
    return key.find(keyword) != std::string_view::npos;
}

bool readMagic(ByteReader& r)
{
    // Too short for the magic, or another magic: not our file.
    if (r.remaining() < 2)
        return false;
    // Looks at the length prefix and compares it before reading the string, so a foreign or very
    // short file gives false instead of a read error.
    const std::int16_t n = r.at(0).i16le();
    if (n != static_cast<std::int16_t>(std::string_view(AcqSettingsMagic).size()) ||
        r.remaining() < 2 + static_cast<std::size_t>(n))
        return false;
    return ReadUtf8String16(r) == AcqSettingsMagic;
}

// The file holds the number of coefficients, the record the order index, which is two less: 4
// coefficients give index 2. Coefficients beyond the number read keep what the record had.
void readCoefficients(In& in, AcqSettings& s)
{
    const int n = in.i();
    enforce(n >= 2 && n <= 5);
    s.polynomOrder = n - 2;
    for (int k = 0; k < n; ++k)
        s.coefficients[static_cast<std::size_t>(k)] = in.d();
}

void readAndor(In& in, AndorBlock& c, double version)
{
    c.detectorTemp = in.i();
    setIndex(c.readoutMode, in.i(), 4);
    c.centre = in.i();
    c.height = in.i();
    setIndex(c.shutterMode, in.i(), 5);
    setIndex(c.shutterType, in.i(), 2);
    c.openingTime = in.i();
    c.closingTime = in.i();
    c.laserSlope = in.d();
    c.laserThreshold = in.d();
    if (version >= 48) {
        c.tecOn = in.b();
        // Both numbers are read before either is tested, since a negative one leaves its field
        // alone but still takes up its four bytes.
        const int hs = in.i();
        const int gain = in.i();
        if (hs >= 0)
            c.hsSpeed = hs;
        if (gain >= 0)
            c.preAmpGain = gain;
    }
    if (version >= 64)
        c.flipX = in.b();
    if (version >= 80) {
        c.indivCalibration = in.b();
        c.mergeTracks = in.b();
        const int perRecord = version >= 140 ? 5 : 4;
        const std::size_t m = in.count(MaxTrackRecords, 8u * static_cast<std::uint64_t>(perRecord));
        // The track number follows the file, but the coefficient list only grows: with 5 records
        // present and 2 in the file, the last 3 stay as they were. Records added here start at
        // zero, so their fifth coefficient is 0 when the file stores only four.
        c.trackNumber = static_cast<int>(m);
        if (c.trackCoefficients.size() < m)
            c.trackCoefficients.resize(m, std::array<double, 5>{});
        for (std::size_t t = 0; t < m; ++t)
            for (int k = 0; k < perRecord; ++k)
                c.trackCoefficients[t][static_cast<std::size_t>(k)] = in.d();
    }
    if (version >= 124) {
        // An empty list in the file leaves the record's rows in place; otherwise they are replaced
        // as a whole.
        const std::size_t k = in.count(MaxRandomTrackRows, 4);
        if (k > 0) {
            c.randomTracks.clear();
            for (std::size_t j = 0; j < k; ++j)
                c.randomTracks.push_back(in.i());
        }
    }
}

void readAvantes(In& in, AvantesBlock& c, double version)
{
    c.startPixel = in.i();
    c.stopPixel = in.i();
    c.correctDD = in.b();
    setIndex(c.triggerMode, in.i(), 3);
    setIndex(c.triggerSource, in.i(), 2);
    setIndex(c.triggerType, in.i(), 2);
    c.flashesPerScan = in.i();
    c.laserDelay = in.d();
    c.laserWidth = in.d();
    c.laserWl = in.d();
    c.correctNL = in.b();
    c.coolingEnabled = in.b();
    // Stored as a double but kept as a whole number: -10.4 becomes -10. The test keeps out NaN,
    // infinities and sizes whose conversion to int would be undefined.
    const double temp = in.d();
    if (std::isfinite(temp) && std::abs(temp) < 1e6)
        c.coolingTemp = static_cast<int>(std::nearbyint(temp));
    const std::size_t n = in.count(MaxDefectPixels, 4);
    for (std::size_t k = 0; k < n; ++k)
        c.defectPixels.push_back(std::to_string(in.i()));
    if (version >= 100)
        c.correctSens = in.b();
}

// Reads the values of one entry whose key has just been consumed. Fields the entry does not cover
// are left as they are. The device blocks are chosen by key alone, so a file saved for another
// device kind still loads, into that kind's block.
void readEntry(In& in, const std::string& key, AcqSettings& s, double version, const AcqSettingsReadOptions& o)
{
    bool known = false;
    // Besides testing the key, this records that some keyword matched, which the check at the end
    // relies on. A new entry must therefore be tested through it.
    const auto is = [&](std::string_view keyword) {
        const bool h = has(key, keyword);
        known = known || h;
        return h;
    };
    // The longer keyword goes first because "floatexposuretime" also contains "exposuretime";
    // without the else, its eight bytes would be followed by a wrong read of four more.
    if (is("floatexposuretime"))
        s.floatExposureTime = in.d();
    else if (is("exposuretime"))
        s.exposureTime = in.i();
    if (is("acquisitionmode"))
        setIndex(s.acquisitionMode, in.i(), 5);
    if (is("looptime"))
        s.loopTime = in.i();
    if (is("averaging"))
        s.averaging = in.b();
    if (is("averagesnumber"))
        s.averagesNumber = in.i();
    if (is("jacobian"))
        s.jacobian = in.b();
    if (is("targetxaxis"))
        setIndex(s.targetXAxis, in.i(), 3);
    if (is("coefficients"))
        readCoefficients(in, s);
    if (is("mergemultichannel"))
        s.mergeMultiChannel = in.b();
    if (is("MADSpikeRemoval")) {
        // Spike removal can be stored twice, here and within the PostProcessing entry. The option
        // decides which of the two counts; the other is read and dropped to keep the place in the
        // stream.
        const bool v = in.b();
        if (o.madSpikeRemoval)
            s.postProcessing.spikeRemoval = v;
    }
    if (is("kwplaseruse"))
        s.laserUse = in.b();
    if (is("kwpconnectiontype"))
        setIndex(s.connectionType, in.i(), 2);
    if (is("kwpcomport")) {
        // Up to version 64 the port is an index, from 80 on a name. An index of -1 beside
        // comPortRead tells that the port was given by name.
        if (version <= 64) {
            const int index = in.i();
            if (index >= 0) {
                s.comPortIndex = index;
                s.comPortRead = true;
            }
        } else if (version >= 80) {
            // Read even when the laser port is not wanted, because the string has to be consumed
            // either way.
            std::string port = in.s();
            if (o.laserPort) {
                s.comPort = std::string(trimBlanks(port));
                s.comPortRead = true;
                s.comPortIndex = -1;
            }
        }
        // Versions between wrote no value after the key.
    }
    if (is("LiveSaving") && version >= 88) {
        AcqLiveSaving& l = s.liveSaving;
        l.on = in.b();
        l.folder = in.s();
        // An unknown file type number becomes -1, which setIndex refuses, so the save type stays
        // as it was.
        setIndex(l.saveType, saveTypeOfFileType(in.i()), 4);
        l.batchSize = in.i();
        l.displaySpectra = in.b();
        l.stem = in.s();
        l.appendDeviceId = in.b();
        l.appendDate = in.b();
        l.appendTime = in.b();
        l.autoIncrement = in.b();
        l.startValue = in.i();
        l.digits = in.i();
        // The separator is stored as its text, not its index; a text that is not in the table
        // leaves the present choice.
        const std::string sep = in.s();
        for (int k = 0; k < 3; ++k)
            if (sep == Separators[k])
                l.separator = k;
    }
    if (is("SpectrumNames") && version >= 96) {
        AcqSpectrumNames& n = s.spectrumNames;
        n.custom = in.b();
        n.stem = in.s();
        n.appendDeviceId = in.b();
        n.appendDate = in.b();
        n.appendTime = in.b();
        n.autoIncrement = in.b();
        n.startValue = in.i();
        n.digits = in.i();
        setIndex(n.mcNumbering, in.i(), 2);
    }
    if (is("PostProcessing") && version >= 108) {
        AcqPostProcessing& p = s.postProcessing;
        p.useXAxisCal = in.b();
        p.cutOff = in.b();
        const bool spike = in.b();
        if (!o.madSpikeRemoval)
            p.spikeRemoval = spike;
        p.baseline = in.b();
        p.smooth = in.b();
        p.output = in.b();
        p.derivative = in.b();
        p.raman = in.b();
        p.sensitivity = in.b();
        p.screening = in.b();
        p.screeningFile = in.s();
        if (version >= 144)
            p.mixAnalysis = in.b();
    }
    if (is("USB_Webcam")) {
        WebcamBlock& c = s.webcam;
        c.roiStartX = in.i();
        c.roiStartY = in.i();
        c.roiEndX = in.i();
        c.roiEndY = in.i();
        c.flip = in.b();
        c.spectrumRoi = in.b();
        c.setWlRange = in.b();
        c.wlStart = in.i();
        c.wlEnd = in.i();
        if (const int f = in.i(); f >= 0)
            c.format = f;
    }
    if (is("Brennix")) {
        // Stored as an int rather than a flag byte, and only 1 switches it on.
        s.brennix.tempComp = in.i() == 1;
        s.brennix.showBlackPixels = in.b();
        setIndex(s.brennix.xTiming, in.i(), 3);
    }
    if (is("Andorcam"))
        readAndor(in, s.andor, version);
    if (is("OceanOptics")) {
        OceanOpticsBlock& c = s.oceanOptics;
        c.corrDetNonlinearity = in.b();
        c.corrElectricalDark = in.b();
        c.maskDarkPixels = in.b();
        c.strobeLamp = in.b();
        setIndex(c.externalTriggerMode, in.i(), 5);
    }
    if (is("Avantes"))
        readAvantes(in, s.avantes, version);
    if (is("Wasatch")) {
        WasatchBlock& c = s.wasatch;
        c.badPixels = in.b();
        c.tecOn = in.b();
        c.tecValue = in.d();
        c.laserRunning = in.b();
        if (const int p = in.i(); p >= 0 && p <= 100)
            c.laserPower = p;
    }
    if (is("ASEQ")) {
        AseqBlock& c = s.aseq;
        setIndex(c.calibration, in.i(), 2);
        c.reversed = in.b();
        setIndex(c.externalTrigger, in.i(), 3);
        setIndex(c.triggerFront, in.i(), 4);
        if (version >= 148) {
            c.darkSubtraction = in.b();
            c.sensitivityCorrection = in.b();
        }
    }
    // Entries carry no length: after a key of no known entry nothing further can be read.
    enforce(known);
}

} // namespace

int liveSavingFileType(int saveType)
{
    // A save type outside 0..3 is written as the last file type, 81, so the file gets a number
    // that the reader can map back.
    return saveType >= 0 && saveType < 4 ? FileTypes[saveType] : FileTypes[3];
}

int saveTypeOfFileType(int code)
{
    for (int k = 0; k < 4; ++k)
        if (FileTypes[k] == code)
            return k;
    return -1;
}

const char* separatorText(int index)
{
    return index >= 0 && index < 3 ? Separators[index] : Separators[0];
}

// The common entries up to the coefficients must stay ahead of the others, because
// decodeAcqCoefficients knows only those. The options decide about the optional entries and the
// device block, and the version written at the top is the one all layout tests use.
std::vector<std::uint8_t> encodeAcqSettings(const AcqSettings& s, const AcqSettingsWriteOptions& options)
{
    ByteWriter w;
    Out o(w);
    const double version = options.version;
    o.s(AcqSettingsMagic).d(version);
    o.key("exposuretime").i(s.exposureTime);
    o.key("floatexposuretime").d(s.floatExposureTime);
    o.key("acquisitionmode").i(s.acquisitionMode);
    o.key("looptime").i(s.loopTime);
    o.key("averaging").b(s.averaging);
    o.key("averagesnumber").i(s.averagesNumber);
    o.key("targetxaxis").i(s.targetXAxis);
    o.key("jacobian").b(s.jacobian);
    // An order index outside 0..3 falls back to 1, so 3 coefficients are written; the count is
    // always one that readCoefficients accepts.
    const int order = s.polynomOrder >= 0 && s.polynomOrder < 4 ? s.polynomOrder : 1;
    o.key("coefficients").i(order + 2);
    for (int k = 0; k < order + 2; ++k)
        o.d(s.coefficients[static_cast<std::size_t>(k)]);
    o.key("mergemultichannel").b(s.mergeMultiChannel);
    if (options.madSpikeRemoval)
        o.key("MADSpikeRemoval").b(s.postProcessing.spikeRemoval);
    if (options.laserBlock) {
        o.key("kwplaseruse").b(s.laserUse);
        o.key("kwpconnectiontype").i(s.connectionType);
        // The key is written for every version, but between 64 and 80 no value follows it, and the
        // reader expects none. An empty port name is stored as the word "none".
        o.key("kwpcomport");
        if (version <= 64)
            o.i(s.comPortIndex);
        else if (version >= 80)
            o.s(s.comPort.empty() ? std::string("none") : s.comPort);
    }
    if (version >= 88) {
        const AcqLiveSaving& l = s.liveSaving;
        o.key("LiveSaving").b(l.on).s(l.folder).i(liveSavingFileType(l.saveType)).i(l.batchSize);
        o.b(l.displaySpectra).s(l.stem).b(l.appendDeviceId).b(l.appendDate).b(l.appendTime).b(l.autoIncrement);
        o.i(l.startValue).i(l.digits).s(separatorText(l.separator));
    }
    if (version >= 96) {
        const AcqSpectrumNames& n = s.spectrumNames;
        o.key("SpectrumNames").b(n.custom).s(n.stem).b(n.appendDeviceId).b(n.appendDate).b(n.appendTime);
        o.b(n.autoIncrement).i(n.startValue).i(n.digits).i(n.mcNumbering);
    }
    if (version >= 108) {
        const AcqPostProcessing& p = s.postProcessing;
        o.key("PostProcessing").b(p.useXAxisCal).b(p.cutOff).b(p.spikeRemoval).b(p.baseline).b(p.smooth);
        o.b(p.output).b(p.derivative).b(p.raman).b(p.sensitivity).b(p.screening).s(p.screeningFile);
        if (version >= 144)
            o.b(p.mixAnalysis);
    }
    writeDeviceBlock(o, s, options.deviceType, version);
    return w.take();
}

// Returns false, with the record untouched, when the magic does not match. Past that point the
// record is filled entry by entry: what the file lacks keeps the caller's values, and if a later
// entry fails, those already read stay changed.
bool decodeAcqSettings(AcqSettings& s, std::span<const std::uint8_t> bytes, const AcqSettingsReadOptions& options)
{
    ByteReader r(bytes);
    if (!readMagic(r))
        return false;
    const double version = r.f64le();
    In in(r);
    // Runs while at least two bytes are left, the size of a key's length prefix; a single trailing
    // byte is ignored.
    do {
        const std::string key = in.s();
        readEntry(in, key, s, version, options);
    } while (r.pos() + 1 < r.size());
    return true;
}

// Takes only the x axis type, the Jacobian switch and the coefficients, and stops there, so the
// later entries with their version-dependent layout are never parsed. The other entries on the way
// are read just to step over them. A new entry written before the coefficients needs a branch here
// as well.
bool decodeAcqCoefficients(AcqSettings& s, std::span<const std::uint8_t> bytes)
{
    ByteReader r(bytes);
    if (!readMagic(r))
        return false;
    r.f64le(); // the version does not matter for the entries before the coefficients
    In in(r);
    do {
        const std::string key = in.s();
        if (has(key, "floatexposuretime"))
            in.d();
        else if (has(key, "exposuretime"))
            in.i();
        else if (has(key, "acquisitionmode") || has(key, "looptime") || has(key, "averagesnumber"))
            in.i();
        else if (has(key, "averaging"))
            in.b();
        else if (has(key, "jacobian"))
            s.jacobian = in.b();
        else if (has(key, "targetxaxis"))
            setIndex(s.targetXAxis, in.i(), 3);
        else if (has(key, "coefficients")) {
            // Cleared first, so that a lower order leaves zeros in the higher places instead of
            // the coefficients of an earlier calibration.
            s.coefficients = {};
            readCoefficients(in, s);
            return true;
        } else
            enforce(false); // every entry the writer puts before the coefficients is one of these
    } while (r.pos() + 1 < r.size());
    // Reached when the entries end without coefficients: the file still counts as read, and the
    // record keeps the coefficients it had.
    return true;
}

} // namespace ardeno
