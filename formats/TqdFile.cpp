#include "formats/TqdFile.h"

#include "core/Bytes.h"
#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Text.h"
#include "formats/SpectrumBlock.h"

namespace ardeno {
namespace {

// The name a record is written with: a name shorter than two characters is replaced by
// the file's own name (cut to the field).
bool takesFileName(const Spek_Type& spek) { return utf8Length(spek.DateiName.str()) < 2; }

void applyReadBackRules(Spek_Type& spek, const std::string& fileName)
{
    if (asciiUpper(spek.DateiName.str()) == "CLIPTMP")
        spek.DateiName = fileName;
    spek.Typ = typReadBack(spek.Typ);
}

void checkWritable(std::span<const Spek_Type* const> list)
{
    for (const Spek_Type* spek : list)
        checkSpekBlockWritable(*spek);
}

// Encodes the file for these spectra (checked writable) and hands it to sink in pieces of
// about 1 MB, so that saving a large list does not first build the whole file in memory.
template <class Sink>
void encodeInPieces(std::span<const Spek_Type* const> list, const std::string& fileName, Sink&& sink)
{
    constexpr std::size_t piece = 1 << 20;
    ByteWriter out;
    out.buffer().reserve(piece + piece / 4);
    out.real48(fileversion::SpectrumList);
    out.i32le(static_cast<std::int32_t>(list.size()));
    const std::string ownName = ShortString<255>(fileName).str();
    for (const Spek_Type* spek : list) {
        writeSpekBlock(out, *spek, takesFileName(*spek) ? &ownName : nullptr);
        if (out.size() >= piece) {
            sink(out.buffer());
            out.buffer().clear();
        }
    }
    sink(out.buffer());
}

void saveAll(std::span<Spek_Type* const> list, const std::string& fileName)
{
    const std::vector<const Spek_Type*> view(list.begin(), list.end());
    checkWritable(view); // before the temporary file exists
    AtomicFileWriter file(fileName);
    encodeInPieces(view, fileName, [&file](const std::vector<std::uint8_t>& bytes) { file.write(bytes); });
    file.commit();
    // The records carry what was stored only once the file is in place.
    for (Spek_Type* spek : list) {
        if (takesFileName(*spek))
            spek->DateiName = fileName;
        spek->AnzahlWerte = static_cast<std::int32_t>(spek->OrdinatenWerte.size());
    }
}

} // namespace

std::vector<std::uint8_t> encodeTqdFile(std::span<const Spek_Type* const> list, const std::string& fileName)
{
    checkWritable(list);
    std::vector<std::uint8_t> bytes;
    encodeInPieces(list, fileName,
                   [&bytes](const std::vector<std::uint8_t>& piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); });
    return bytes;
}

namespace {

// The bytes of a file already in memory, with the interface of FileWindow.
class HeldBytes {
public:
    explicit HeldBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::span<const std::uint8_t> bytes() const noexcept { return bytes_; }
    void consume(std::size_t n) noexcept { bytes_ = bytes_.subspan(n); }
    static bool more() noexcept { return false; }

private:
    std::span<const std::uint8_t> bytes_;
};

// Decodes one piece of the file (of unknown length) with decode(ByteReader&) from the front of
// source. Where the bytes at hand end inside the piece, the source reads on and the piece is
// decoded again; only at the end of the file does the read error stand.
template <class Source, class Decode>
auto decodePiece(Source& source, Decode&& decode)
{
    for (;;) {
        ByteReader in(source.bytes());
        try {
            auto result = decode(in);
            source.consume(in.pos());
            return result;
        } catch (const ReadError&) {
            if (!source.more())
                throw;
        }
    }
}

// Decodes the records in file order, handing each to take once it is complete.
template <class Source, class Take>
void decodeEachRecord(Source& source, const std::string& fileName, Take&& take)
{
    const auto [version, count] = decodePiece(source, [](ByteReader& in) {
        const double v = in.real48();
        const bool known = v == fileversion::SpectrumList || v == fileversion::SpectrumListEarlier;
        return std::pair{v, known ? in.i32le() : 0};
    });
    const bool current = version == fileversion::SpectrumList;
    if (!current && version != fileversion::SpectrumListEarlier)
        return; // another program's file given this extension: nothing to take
    for (std::int32_t k = 0; k < count; ++k) {
        // Each record is appended only when it is complete, so that what a damaged file
        // leaves in the list is consistent.
        SpekPtr spek = decodePiece(source, [&](ByteReader& in) {
            SpekPtr s = NewSpek();
            if (current) {
                readSpekRecord(in, *s);
            } else {
                readLegacySpekRecord(in, *s);
                s->Loesungsmittel = "";
            }
            applyReadBackRules(*s, fileName);
            readSpekBlockTail(in, *s, current ? SpekBlockTail::Full : SpekBlockTail::LogAndPeaks);
            return s;
        });
        take(std::move(spek));
    }
}

template <class Source>
void decodeRecords(SpekList& list, Source& source, const std::string& fileName)
{
    decodeEachRecord(source, fileName, [&list](SpekPtr spek) { list.push_back(std::move(spek)); });
}

} // namespace

void decodeTqdFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    HeldBytes source(bytes);
    decodeRecords(list, source, fileName);
}

void LoadTqdFile(SpekList& list, const std::string& fileName)
{
    // Record by record through one buffer: the values go from the file straight into their
    // lists, and the whole file is never held in memory beside them.
    FileWindow file(fileName);
    decodeRecords(list, file, fileName);
}

void ReadTqdFileRecords(const std::string& fileName, const std::function<void(SpekPtr)>& take)
{
    // The records' memory is used again from one to the next; a small window keeps the
    // buffer's pages few as well (it grows for a record larger than it).
    FileWindow file(fileName, std::size_t{1} << 18);
    decodeEachRecord(file, fileName, take);
}

void SaveTqdListFile(std::span<Spek_Type* const> list, const std::string& fileName)
{
    saveAll(list, fileName);
}

void SaveTqdListFile(const SpekList& list, const std::string& fileName)
{
    std::vector<Spek_Type*> records;
    records.reserve(list.size());
    for (const SpekPtr& p : list)
        records.push_back(p.get());
    saveAll(records, fileName);
}

void SaveSingleTqdFile(Spek_Type& spek, const std::string& fileName)
{
    Spek_Type* one = &spek;
    saveAll(std::span<Spek_Type* const>(&one, 1), fileName);
}

} // namespace ardeno
