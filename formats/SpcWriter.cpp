#include "formats/SpcWriter.h"

#include "formats/ExportValues.h"

#include "core/Axes.h"
#include "core/Bytes.h"
#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Text.h"
#include "core/Utils.h"

#include <algorithm>

namespace ardeno {

namespace {

constexpr std::size_t HeaderSize = 512, SubHeaderSize = 32, LogHeaderSize = 64, CommentSize = 130;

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
    header_ = SpcHeader{};
    header_.exponent = spc::FloatExponent;
    subfiles_.clear();
    log_.clear();
}

void SpcWriter::setComment(const std::string& utf8)
{
    std::string text = utf8ToCp1252(utf8);
    if (text.size() > CommentSize - 1)
        text.resize(CommentSize - 1); // one byte per character; the field ends in a 0
    header_.comment = std::move(text);
}

void SpcWriter::AddPoints(std::span<const float> y)
{
    if (y.empty())
        throw Error("an SPC subfile needs at least one value");
    if (!subfiles_.empty() && y.size() != subfiles_.front().size())
        throw Error("every SPC subfile needs as many values as the first");
    subfiles_.emplace_back(y.begin(), y.end());
    header_.points = static_cast<std::uint32_t>(subfiles_.front().size());
    header_.subfiles = static_cast<std::uint32_t>(subfiles_.size());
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
    const std::uint64_t dataEnd =
        HeaderSize + static_cast<std::uint64_t>(subfiles_.size()) * (SubHeaderSize + 4 * static_cast<std::uint64_t>(n));
    if (dataEnd > 0xFFFFFFFFull - LogHeaderSize - log_.size() - 1)
        throw Error("the SPC file would exceed 4 GB");

    ByteWriter w;
    w.buffer().reserve(static_cast<std::size_t>(dataEnd) + LogHeaderSize + log_.size() + 1);
    const SpcHeader& h = header_;
    w.u8(static_cast<std::uint8_t>(multi ? spc::TMULTI : 0)); // ftflgs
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
    w.fill(HeaderSize - w.size());

    for (std::size_t k = 0; k < subfiles_.size(); ++k) {
        w.u8(0); // subflgs
        w.i8(spc::FloatExponent);
        w.u16le(static_cast<std::uint16_t>(k));
        w.f32le(0); // subtime
        w.f32le(0); // subnext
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
    w.u32le((diskSize + 4095u) / 4096u * 4096u);        // logsizm
    w.u32le(static_cast<std::uint32_t>(LogHeaderSize)); // logtxto
    w.u32le(0);                                         // logbins
    w.u32le(0);                                         // logdsks
    w.fill(44);
    w.bytes(log_);
    w.u8(0);
    return w.take();
}

void SpcWriter::SaveFile(const std::string& fileName) const { writeFileAtomically(fileName, bytes()); }

std::uint32_t spcPackedDate(const std::string& datum)
{
    const std::optional<DatumParts> d = parseDatum(datum);
    if (!d || d->year < 1 || d->year > 4095)
        return 0;
    return static_cast<std::uint32_t>(d->year) << 20 | static_cast<std::uint32_t>(d->month) << 16 |
           static_cast<std::uint32_t>(d->day) << 11 | static_cast<std::uint32_t>(d->hour) << 6 |
           static_cast<std::uint32_t>(d->minute);
}

SpcWriter spcOfSpectrum(const Spek_Type& s, const Achsdata& achsen)
{
    const std::size_t n = valueCountToSave(s);
    SpcWriter w;
    w.CreateSpc(spc::spcFileTypeEven);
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

    const std::vector<double> y = exportYValues(s, achsen, n);
    std::vector<float> values(n);
    std::transform(y.begin(), y.end(), values.begin(), [](double v) { return static_cast<float>(v); });
    w.AddPoints(values);

    w.AppendLogKey("Instrum", "Unknown Instrument");
    w.AppendLogKey("Origin",
                   "saved by " + editionConstants().ProductNameInFiles + " v." + std::string(ProgramVersionText));
    w.AppendLogKey("Name", s.DateiName);
    w.AppendLogKey("User", "Me");
    for (const std::string& line : s.LogText)
        w.AppendLogLine(line);
    return w;
}

void SaveSpcFile(const Spek_Type& s, const std::string& fileName, const Achsdata& achsen)
{
    spcOfSpectrum(s, achsen).SaveFile(fileName);
}

} // namespace ardeno
