/*
 * Builds evenly spaced SPC files in memory and writes them out in one go. A writer is reset by
 * CreateSpc, given header fields, then subfiles of equal length and log lines, and bytes() lays
 * these out as header, subfiles and log block. The functions at the end fill it from one spectrum
 * or from a series on a common x axis. The z start has to be set before the first values are
 * added, because a subfile takes its z pair at that moment.
 */
#include "formats/SpcWriter.h"

#include "formats/ExportValues.h"

#include "core/Axes.h"
#include "core/Bytes.h"
#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Prompts.h"
#include "core/Text.h"
#include "core/Utils.h"

#include <algorithm>
#include <cmath>

namespace ardeno {

namespace {

constexpr std::size_t HeaderSize = 512, SubHeaderSize = 32, LogHeaderSize = 64, CommentSize = 130;

// Returns -1 for a unit without a code, and spcHeaderOf then leaves the header's default. A title
// containing "raman" in Text3 outranks the unit, so even a nanometer axis is written as Raman
// shift.
int xTypeOf(const Spek_Type& s)
{
    int code = -1;
    switch (s.xachse) {
    case xunit::Nanometer: code = spc::spcXNMetr; break;
    case xunit::Wavenumber: code = spc::spcXWaven; break;
    case xunit::ElectronVolt:
    case xunit::KiloElectronVolt: code = spc::spcXeV; break;
    default: break;
    }
    if (s.xachse == xunit::RamanShift || asciiLower(s.Text3.str()).find("raman") != std::string::npos)
        code = spc::spcXRamans;
    return code;
}

// Several units share a code, so the file does not tell them apart: fractions and percent are both
// written as one type, which the reader splits again by the largest value, and counts per second
// come back as counts.
int yTypeOf(int yachse)
{
    switch (yachse) {
    case yunit::Transmittance:
    case yunit::TransmittancePercent: return spc::spcYTrans;
    case yunit::Absorbance: return spc::spcYAbsrb;
    case yunit::Epsilon:
    case yunit::LogEpsilon: return spc::spcYExtCf;
    case yunit::Intensity: return spc::spcYRelInt;
    case yunit::Reflectance:
    case yunit::ReflectancePercent: return spc::spcYReflec;
    case yunit::Log1R: return spc::spcYLogdr;
    case yunit::KubelkaMunk: return spc::spcYKMonk;
    case yunit::Counts:
    case yunit::CountsPerSecond: return spc::spcYCount;
    case yunit::ArbitraryUnits: return spc::spcYArb;
    default: return -1;
    }
}

int techniqueOf(int methode)
{
    switch (methode) {
    case method::UvVis: return spc::spcTechUV;
    case method::Nir: return spc::spcTechNIR;
    case method::Ftir: return spc::spcTechFTIR;
    case method::Raman: return spc::spcTechRmn;
    case method::Fluorescence: return spc::spcTechFlr;
    case method::Cd: return spc::spcTechCD;
    case method::Xrf: return spc::spcTechXry;
    default: return -1;
    }
}

} // namespace

void SpcWriter::CreateSpc(int fileType)
{
    if (fileType != spc::spcFileTypeEven)
        throw Error("only evenly spaced SPC files can be written");
    // Replaces the whole header, so fields set before this call are lost.
    header_ = SpcHeader{};
    header_.exponent = spc::FloatExponent;
    subfiles_.clear();
    z_.clear();
    zStart_ = 0;
    zOrdered_ = false;
    log_.clear();
}

void SpcWriter::setComment(const std::string& utf8)
{
    // Conversion comes before the cut, so no multi-byte UTF-8 character can be split. The limit of
    // 129 bytes also leaves bytes() at least one zero to fill the field with.
    std::string text = utf8ToCp1252(utf8);
    if (text.size() > CommentSize - 1)
        text.resize(CommentSize - 1); // one byte per character; the field ends in a 0
    header_.comment = std::move(text);
}

void SpcWriter::AddPoints(std::span<const float> y)
{
    if (y.empty())
        throw Error("an SPC subfile needs at least one value");
    // The first subfile fixes the length for the rest, which lets bytes() compute the data size
    // from a single n.
    if (!subfiles_.empty() && y.size() != subfiles_.front().size())
        throw Error("every SPC subfile needs as many values as the first");
    subfiles_.emplace_back(y.begin(), y.end());
    // Takes the z start in force now as both start and end; a later change of zStart_ does not
    // reach this subfile.
    z_.emplace_back(zStart_, zStart_);
    header_.points = static_cast<std::uint32_t>(subfiles_.front().size());
    header_.subfiles = static_cast<std::uint32_t>(subfiles_.size());
}

void SpcWriter::AddSubFile(std::span<const float> y, float zStart, float zEnd)
{
    // AddPoints appends the default z pair that the next line replaces. If it refuses the values,
    // nothing has been added.
    AddPoints(y);
    z_.back() = {zStart, zEnd};
}

void SpcWriter::AppendLogKey(const std::string& key, const std::string& value) { AppendLogLine(key + "=" + value); }

void SpcWriter::AppendLogLine(const std::string& line)
{
    log_ += utf8ToCp1252(line);
    log_ += "\r\n";
}

std::vector<std::uint8_t> SpcWriter::bytes() const
{
    if (subfiles_.empty())
        throw Error("the SPC file holds no values");
    const std::size_t n = subfiles_.front().size();
    const bool multi = subfiles_.size() > 1;
    // Computed in 64 bits so that the 4 GB test sees the true size. Two subfiles of 1000 values
    // end at 512 + 2 * (32 + 4000) = 8576, which is also where the log block starts.
    const std::uint64_t dataEnd =
        HeaderSize + static_cast<std::uint64_t>(subfiles_.size()) * (SubHeaderSize + 4 * static_cast<std::uint64_t>(n));
    if (dataEnd > 0xFFFFFFFFull - LogHeaderSize - log_.size() - 1)
        throw Error("the SPC file would exceed 4 GB");

    ByteWriter w;
    w.buffer().reserve(static_cast<std::size_t>(dataEnd) + LogHeaderSize + log_.size() + 1);
    const SpcHeader& h = header_;
    // The flags describe a series; a single subfile gets 0 even if zOrdered_ is set.
    w.u8(static_cast<std::uint8_t>((multi ? spc::TMULTI : 0) | (multi && zOrdered_ ? spc::TORDRD : 0))); // ftflgs
    w.u8(spc::VersionLsb);
    w.u8(h.technique);
    w.i8(spc::FloatExponent);
    w.u32le(static_cast<std::uint32_t>(n));
    w.f64le(h.first);
    w.f64le(h.last);
    w.u32le(static_cast<std::uint32_t>(subfiles_.size()));
    w.u8(h.xType);
    w.u8(h.yType);
    w.u8(h.zType);
    w.u8(0); // fpost
    w.u32le(h.date);
    w.fill(9);  // fres
    w.fill(9);  // fsource
    w.fill(2);  // fpeakpt
    w.fill(32); // fspare
    w.bytes(h.comment);
    w.fill(CommentSize - h.comment.size());
    w.fill(30); // fcatxt
    w.u32le(static_cast<std::uint32_t>(dataEnd)); // flogoff
    // Pads up to the fixed offset 312 from whatever has been written, 252 bytes so far. This works
    // because the buffer holds nothing but the header; a field added above must not push the size
    // past 312.
    w.fill(312 - w.size());
    w.f32le(h.zIncrement); // fzinc
    w.fill(HeaderSize - w.size());

    // The fields of a subheader add up to exactly SubHeaderSize. Changing one without that
    // constant would make the log offset, already written in the header, point to the wrong place.
    for (std::size_t k = 0; k < subfiles_.size(); ++k) {
        w.u8(0); // subflgs
        w.i8(spc::FloatExponent);
        w.u16le(static_cast<std::uint16_t>(k));
        w.f32le(z_[k].first);  // subtime
        w.f32le(z_[k].second); // subnext
        w.f32le(0); // subnois
        w.u32le(static_cast<std::uint32_t>(n));
        w.u32le(0); // subscan
        w.f32le(0); // subwlevel
        w.fill(4);
        for (const float v : subfiles_[k])
            w.f32le(v);
    }

    // The log block: its header, then the text ending in a 0.
    const std::uint32_t diskSize = static_cast<std::uint32_t>(LogHeaderSize + log_.size() + 1);
    w.u32le(diskSize);                                  // logsizd
    // Rounds the size up to a multiple of 4096: 165 and 4096 both give 4096, while 4097 gives
    // 8192.
    w.u32le((diskSize + 4095u) / 4096u * 4096u);        // logsizm
    w.u32le(static_cast<std::uint32_t>(LogHeaderSize)); // logtxto
    w.u32le(0);                                         // logbins
    w.u32le(0);                                         // logdsks
    w.fill(44);
    w.bytes(log_);
    w.u8(0);
    return w.take();
}

// The bytes are built before the write begins, so an error in bytes() leaves an existing file
// untouched.
void SpcWriter::SaveFile(const std::string& fileName) const { writeFileAtomically(fileName, bytes()); }

std::uint32_t spcPackedDate(const std::string& datum)
{
    const std::optional<DatumParts> d = parseDatum(datum);
    if (!d || d->year < 1 || d->year > 4095)
        return 0;
    // Packs the parts into bit fields: minute from bit 0, hour from bit 6, day from bit 11, month
    // from bit 16 and year from bit 20. Day 15 contributes 15 * 2048 = 30720. The year limit of
    // 4095 is what fits the top 12 bits; seconds are not stored, and 0 stands for no usable date.
    return static_cast<std::uint32_t>(d->year) << 20 | static_cast<std::uint32_t>(d->month) << 16 |
           static_cast<std::uint32_t>(d->day) << 11 | static_cast<std::uint32_t>(d->hour) << 6 |
           static_cast<std::uint32_t>(d->minute);
}

namespace {

// The header of a file whose first spectrum is s, of n points.
void spcHeaderOf(SpcWriter& w, const Spek_Type& s, std::size_t n)
{
    w.CreateSpc(spc::spcFileTypeEven);
    // The factor applies to both ends, so 0.41 keV is written as 410 eV, in line with the type
    // that xTypeOf picks for keV.
    const double unit = s.xachse == xunit::KiloElectronVolt ? 1000.0 : 1.0; // keV are written as eV
    w.setFirstPoint(s.StartX * unit);
    w.setLastPoint(s.xAt(n - 1) * unit);
    if (const int x = xTypeOf(s); x >= 0)
        w.setXType(x);
    if (const int y = yTypeOf(s.yachse); y >= 0)
        w.setYType(y);
    w.setDate(spcPackedDate(s.Datum));
    if (const int t = techniqueOf(s.Methode); t >= 0)
        w.setTechniqueType(t);
    w.setComment(s.Text1);
}

std::vector<float> spcValues(const Spek_Type& s, const Achsdata& achsen, std::size_t n)
{
    const std::vector<double> y = exportYValues(s, achsen, n);
    // The vector is sized before the copy, so exportYValues must not return more than n values.
    // Narrowing to float leaves about seven significant digits.
    std::vector<float> values(n);
    std::transform(y.begin(), y.end(), values.begin(), [](double v) { return static_cast<float>(v); });
    return values;
}

void appendLogKeys(SpcWriter& w, const std::string& name)
{
    w.AppendLogKey("Instrum", "Unknown Instrument");
    w.AppendLogKey("Origin",
                   "saved by " + editionConstants().ProductNameInFiles + " v." + std::string(ProgramVersionText));
    w.AppendLogKey("Name", name);
    w.AppendLogKey("User", "Me");
}

// Within one part in 10^4 of the larger (two zeros are equal).
bool nearlyEqual(double a, double b) { return std::abs(a - b) <= 1e-4 * std::max(std::abs(a), std::abs(b)); }

} // namespace

SpcWriter spcOfSpectrum(const Spek_Type& s, const Achsdata& achsen)
{
    const std::size_t n = valueCountToSave(s);
    SpcWriter w;
    spcHeaderOf(w, s, n);
    w.AddPoints(spcValues(s, achsen, n));
    // The general keys come first and the lines of the record's own log follow them unchanged and
    // in order.
    appendLogKeys(w, s.DateiName);
    for (const std::string& line : s.LogText)
        w.AppendLogLine(line);
    return w;
}

void SaveSpcFile(const Spek_Type& s, const std::string& fileName, const Achsdata& achsen)
{
    spcOfSpectrum(s, achsen).SaveFile(fileName);
}

bool SaveSpcMultiFile(std::span<const Spek_Type* const> list, const std::string& fileName, const Achsdata& achsen)
{
    if (list.empty())
        throw Error("there are no spectra to save");
    for (std::size_t k = 1; k < list.size(); ++k) {
        const Spek_Type& a = *list[k - 1];
        const Spek_Type& b = *list[k];
        // Neighbors are compared, with a tolerance for start and step but exactly for the number
        // of values. A mismatch shows a message and returns false before anything is written,
        // whereas an empty list throws.
        if (!nearlyEqual(a.StartX, b.StartX) || !nearlyEqual(a.dX, b.dX) || a.AnzahlWerte != b.AnzahlWerte) {
            prompts().showMessage(std::string(SpcSameDimensionsText));
            return false;
        }
    }
    const Spek_Type& first = *list.front();
    const Spek_Type& last = *list.back();
    const std::size_t n = valueCountToSave(first);
    for (const Spek_Type* s : list)
        valueCountToSave(*s);
    SpcWriter w;
    spcHeaderOf(w, first, n);
    w.setZType(0);
    w.setZIncrementType(0);
    const auto rounded = [](double v) { return std::nearbyint(v); };
    if (list.size() > 1) {
        // The last time is tested, not the first, since a series may start at 0. A nonzero
        // increment type makes readGrams take the start stored with each subfile, so uneven times
        // can be kept.
        if (last.Zeit > 0) { // a time series
            w.setZType(4);
            w.setZIncrementType(1);
            w.setZStart(static_cast<float>(first.Zeit));
        } else if (const double step = rounded(list[1]->Wellenlaenge) - rounded(first.Wellenlaenge); step > 0) {
            // an excitation series
            w.setZIncrement(static_cast<float>(step));
            w.setZStart(rounded(first.Wellenlaenge) > 0 ? static_cast<float>(rounded(first.Wellenlaenge)) : 1.0f);
            w.setZType(3);
        }
    }
    w.AddPoints(spcValues(first, achsen, n));
    // Read back from the header so that the loop follows the choice made above, including the case
    // where no series was recognized.
    const bool timeSeries = w.header().zType == 4;
    for (std::size_t k = 1; k < list.size(); ++k) {
        const Spek_Type& s = *list[k];
        float zStart = 1, zEnd = static_cast<float>(list.size() - 1);
        if (timeSeries)
            zStart = zEnd = static_cast<float>(s.Zeit);
        else if (rounded(s.Wellenlaenge) > 0)
            zStart = static_cast<float>(first.Wellenlaenge), zEnd = static_cast<float>(last.Wellenlaenge);
        w.AddSubFile(spcValues(s, achsen, n), zStart, zEnd);
    }
    // Puts the bare name of the target file in the log, without its folder; '/' is the one
    // separator looked for.
    const auto slash = fileName.find_last_of('/');
    appendLogKeys(w, slash == std::string::npos ? fileName : fileName.substr(slash + 1));
    w.SaveFile(fileName);
    return true;
}

} // namespace ardeno
