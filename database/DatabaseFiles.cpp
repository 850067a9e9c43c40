// Reading and writing the database's structure, references, search definitions and
// sample result files (layouts in database/DatabaseFiles.h).

#include "database/DatabaseFiles.h"
#include "database/SpectralDataBase.h"

#include "core/Bytes.h"
#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Options.h"
#include "core/Parallel.h"
#include "core/Prompts.h"
#include "core/Text.h"
#include "core/Utils.h"
#include "formats/SpectrumBlock.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace ardeno {

namespace {

constexpr std::string_view DatabaseMagic = "TQSpecDB";
constexpr std::string_view ResultMagic = "TQSpecResult";

// A filter value of a definition outside 0..249 reads as "all values".
constexpr std::int32_t MaxFilterValue = 249;

bool tamsorin() { return coreSettings().EditionVariant == edition::Tamsorin; }

std::string baseName(const std::string& fileName)
{
    return std::filesystem::path(fileName).filename().string();
}

std::string productName() { return coreSettings().ProductNameText; }

// The magic text at the start, or empty when the file is too short to hold one.
std::string readMagic(ByteReader& in)
{
    try {
        return ReadUtf8String16(in);
    } catch (const ReadError&) {
        return {};
    }
}

// A count read from the file: negative counts describe nothing.
std::size_t count32(ByteReader& in)
{
    return static_cast<std::size_t>(std::max<std::int32_t>(in.i32le(), 0));
}

// The spectrum block layout of a references or result file's version.
int blockLayout(double version, const std::string& fileName)
{
    const double v = std::nearbyint(version);
    if (std::isfinite(version) && (v == 32 || v == 48 || v == 64))
        return static_cast<int>(v);
    throw ReadError("the file: " + baseName(fileName) + "\r\n" + "is of an unknown version (" +
                    (std::isfinite(version) ? std::to_string(static_cast<long long>(std::clamp(v, -1e15, 1e15)))
                                            : std::string("not a number")) +
                    ") and cannot be read");
}

SpekPtr readBlock(ByteReader& in, int layout)
{
    SpekPtr spek = NewSpek();
    if (layout == 32) {
        readLegacySpekRecord(in, *spek);
        readSpekBlockTail(in, *spek, SpekBlockTail::None);
        return spek;
    }
    readSpekRecord(in, *spek);
    spek->Typ = typReadBack(spek->Typ);
    readSpekBlockTail(in, *spek, layout == 64 ? SpekBlockTail::Full : SpekBlockTail::None);
    return spek;
}

// A reference entry read but for its values, which are still in the file's bytes: the values
// of a batch of entries are copied on several threads once the batch is read (the copy into
// fresh memory is most of the time an open takes).
struct PendingValues {
    Spek_Type* spek = nullptr;
    const std::uint8_t* at = nullptr;
    std::size_t count = 0;
};

std::vector<std::int32_t> readIndexes(ByteReader& in, std::size_t n, std::size_t atLeast);

// One entry of a references file: what readBlock reads, the values left where they are.
std::unique_ptr<TRefEntry> readRefEntry(ByteReader& in, std::size_t n, std::size_t atLeast, int layout,
                                        PendingValues& values)
{
    auto entry = std::make_unique<TRefEntry>();
    entry->db_ID = in.i32le();
    entry->RefID = ReadUtf8String16(in);
    entry->DescriptorValues = readIndexes(in, n, atLeast);
    entry->Spektrum = NewSpek();
    Spek_Type& spek = *entry->Spektrum;
    if (layout == 32) {
        readLegacySpekRecord(in, spek);
    } else {
        readSpekRecord(in, spek);
        spek.Typ = typReadBack(spek.Typ);
    }
    const auto count = static_cast<std::size_t>(std::max<std::int32_t>(spek.AnzahlWerte, 0));
    in.need(static_cast<std::uint64_t>(count) * sizeof(double));
    values = {&spek, in.data() + in.pos(), count};
    // The memory is taken here, on the caller's thread, so that the helpers that copy the
    // values fill memory of the program's main heap.
    spek.OrdinatenWerte.reserve(count);
    in.skip(static_cast<std::uint64_t>(count) * sizeof(double));
    spek.AnzahlWerte = 0; // the tail after the values
    readSpekBlockTail(in, spek, layout == 64 ? SpekBlockTail::Full : SpekBlockTail::None);
    spek.AnzahlWerte = static_cast<std::int32_t>(count);
    return entry;
}

void copyPendingValues(const std::vector<PendingValues>& pending)
{
    parallelFor(pending.size(), 8, [&pending](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            const PendingValues& v = pending[k];
            v.spek->OrdinatenWerte.assign(LittleEndianDoubles<double>(v.at),
                                          LittleEndianDoubles<double>(v.at + v.count * sizeof(double)));
        }
    });
}

// n Int32 values, padded with -1 to at least `atLeast` values.
std::vector<std::int32_t> readIndexes(ByteReader& in, std::size_t n, std::size_t atLeast)
{
    in.need(static_cast<std::uint64_t>(n) * 4);
    std::vector<std::int32_t> values(std::max(n, atLeast), -1);
    for (std::size_t k = 0; k < n; ++k)
        values[k] = in.i32le();
    return values;
}

// Exactly n values of a list, -1 where it holds fewer.
void writeIndexes(ByteWriter& out, const std::vector<std::int32_t>& values, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k)
        out.i32le(k < values.size() ? values[k] : -1);
}

void writeHeader(ByteWriter& out, std::string_view magic)
{
    WriteUtf8String16(out, magic);
    out.f64le(fileversion::Database);
}

// Checks the magic; shows the message and returns false when it is another file's.
bool checkMagic(ByteReader& in, std::string_view magic, const std::string& message)
{
    if (readMagic(in) == magic)
        return true;
    ShowMessage(message);
    return false;
}

std::int32_t count32Of(std::size_t n)
{
    if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw Error("Too many entries to be stored.");
    return static_cast<std::int32_t>(n);
}

} // namespace

std::string databaseExtension(DatabaseFile kind)
{
    const bool t = tamsorin();
    switch (kind) {
    case DatabaseFile::Structure: return t ? ".qeld" : ".tqdd";
    case DatabaseFile::References: return t ? ".qele" : ".tqdr";
    case DatabaseFile::Searches: return t ? ".qels" : ".tqds";
    case DatabaseFile::Result: return t ? ".qelr" : ".tqsr";
    }
    return {};
}

std::string withExtension(const std::string& fileName, const std::string& ext)
{
    std::filesystem::path p(fileName);
    p.replace_extension(ext);
    return p.string();
}

CompanionNames companionNames(const std::string& structureFile, bool opening)
{
    CompanionNames c;
    std::string refExt = databaseExtension(DatabaseFile::References);
    if (opening && tamsorin() && asciiUpper(structureFile).find(".TQDD") != std::string::npos)
        refExt = ".tqdr";
    c.references = withExtension(structureFile, refExt);
    std::string searchExt = databaseExtension(DatabaseFile::Searches);
    if (opening && tamsorin() && asciiUpper(c.references).find(".TQDR") != std::string::npos)
        searchExt = ".tqds";
    c.searches = withExtension(structureFile, searchExt);
    return c;
}

std::string sampleResultFileName(const std::string& folder, const std::string& sampleID, std::set<std::string>& taken)
{
    // The ID comes from spectra (a legend, a file or folder name): it may hold '/' or be
    // "..", and two IDs may clean to one name; neither may leave the folder or overwrite
    // another sample's file of the same save.
    const std::string stem = "SampleID_" + MakeValidFileName(sampleID) + "_results";
    const std::string ext = databaseExtension(DatabaseFile::Result);
    const std::filesystem::path dir(folder);
    std::string name = (dir / (stem + ext)).string();
    for (int k = 1; taken.contains(name); ++k)
        name = (dir / (stem + "(" + std::to_string(k) + ")" + ext)).string();
    taken.insert(name);
    return name;
}

std::string notADatabaseDescriptionText(const std::string& name)
{
    return "the file: " + name + "\r\n" + "is no " + productName() + " database description";
}

std::string notAReferenceDatabaseText(const std::string& name)
{
    return "the file: " + name + "\r\n" + "is not a " + productName() + " reference database";
}

std::string notASearchResultText(const std::string& name)
{
    return "the file: " + name + "\r\n" + "is not a " + productName() + " search result";
}

// ---- structure ---------------------------------------------------------------------------

std::vector<std::uint8_t> TSpectralDataBase::encodeStructure() const
{
    ByteWriter out;
    writeHeader(out, DatabaseMagic);
    out.i32le(count32Of(FDescriptorList.size()));
    WriteUtf8String16(out, FDataBaseName);
    WriteUtf8String16(out, FDatabaseDescription);
    WriteUtf8String16(out, FDataPathRoot);
    for (const auto& d : FDescriptorList) {
        if (d->values.size() > SpekBlockMaxListEntries)
            throw Error("The descriptor \"" + d->name + "\" has more than 32767 values and cannot be stored.");
        WriteUtf8String16(out, d->name);
        out.i16le(static_cast<std::int16_t>(d->values.size()));
        for (const std::string& v : d->values)
            WriteUtf8String16(out, v);
    }
    return out.take();
}

bool TSpectralDataBase::decodeStructure(std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    ByteReader in(bytes);
    if (!checkMagic(in, DatabaseMagic, notADatabaseDescriptionText(baseName(fileName))))
        return false;
    in.f64le(); // every version has this layout
    const std::size_t n = count32(in);
    FDataBaseName = ReadUtf8String16(in);
    FDatabaseDescription = ReadUtf8String16(in);
    FDataPathRoot = ReadUtf8String16(in);
    for (std::size_t i = 0; i < n; ++i) {
        auto d = std::make_unique<TDescriptor>();
        d->name = ReadUtf8String16(in);
        const std::int16_t k = in.i16le();
        for (std::int16_t j = 0; j < k; ++j)
            d->values.push_back(ReadUtf8String16(in));
        AddDescriptor(std::move(d));
    }
    return true;
}

void TSpectralDataBase::SaveStructuretoFile(const std::string& fileName) const
{
    writeFileAtomically(fileName, encodeStructure());
}

bool TSpectralDataBase::OpenStructureFromFile(const std::string& fileName)
{
    return decodeStructure(readWholeFile(fileName), fileName);
}

// ---- references --------------------------------------------------------------------------

std::vector<std::uint8_t> TSpectralDataBase::encodeRefs() const
{
    const std::size_t n = FDescriptorList.size();
    for (const auto& e : FEntryList)
        checkSpekBlockWritable(*e->Spektrum);
    ByteWriter out;
    writeHeader(out, DatabaseMagic);
    out.i32le(count32Of(n));
    out.i32le(count32Of(FEntryList.size()));
    for (const auto& e : FEntryList) {
        out.i32le(e->db_ID);
        WriteUtf8String16(out, e->RefID);
        writeIndexes(out, e->DescriptorValues, n);
        writeSpekBlock(out, *e->Spektrum);
    }
    return out.take();
}

bool TSpectralDataBase::readRefsHeader(ByteReader& in, RefsReading& r)
{
    if (!checkMagic(in, DatabaseMagic, notAReferenceDatabaseText(baseName(r.fileName))))
        return false;
    r.layout = blockLayout(in.f64le(), r.fileName);
    // The file's own descriptor count; an older file may know fewer descriptors than the
    // structure file, and its entries then get -1 for the others.
    r.descriptors = count32(in);
    r.remaining = count32(in);
    r.atLeast = static_cast<std::size_t>(DescriptorCount());
    return true;
}

void TSpectralDataBase::readRefEntries(ByteReader& in, RefsReading& r, bool last)
{
    // The entries are read one after the other, their values copied together, and then listed
    // in order: an entry out of order or one that cannot be read ends the list just where
    // reading them one by one would.
    std::vector<std::unique_ptr<TRefEntry>> batch;
    std::vector<PendingValues> pending;
    std::exception_ptr failure;
    while (r.remaining > batch.size()) {
        const std::size_t start = in.pos();
        PendingValues values;
        try {
            batch.push_back(readRefEntry(in, r.descriptors, r.atLeast, r.layout, values));
            pending.push_back(values);
        } catch (const ReadError&) {
            if (!last) { // the entry goes on beyond these bytes, or is read again with them
                in.seek(start);
                break;
            }
            failure = std::current_exception();
            break;
        } catch (...) {
            failure = std::current_exception();
            break;
        }
    }
    copyPendingValues(pending);
    for (auto& entry : batch) {
        // Entries ascend by db_ID: the look-up of hits and the saving from the grid rely on it.
        if (!FEntryList.empty() && entry->db_ID <= FEntryList.back()->db_ID)
            throw ReadError("the file: " + baseName(r.fileName) + "\r\n" + "holds the reference entry " +
                            std::to_string(entry->db_ID) + " out of order");
        FNextID = std::max<std::int64_t>(FNextID, entry->db_ID + 1ll);
        FEntryList.push_back(std::move(entry));
        --r.remaining;
    }
    if (failure)
        std::rethrow_exception(failure);
}

bool TSpectralDataBase::decodeRefs(std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    ByteReader in(bytes);
    RefsReading r{fileName};
    if (!readRefsHeader(in, r))
        return false;
    readRefEntries(in, r, true);
    return true;
}

void TSpectralDataBase::SaveRefstoFile(const std::string& fileName) const
{
    writeFileAtomically(fileName, encodeRefs());
}

bool TSpectralDataBase::OpenRefsFromFile(const std::string& fileName, std::size_t windowBytes)
{
    // Read front to back through one window of the file, the entries in it decoded before it
    // moves on: the file never lands in memory as a whole. The first read holds the header
    // (or the whole file, when it is shorter).
    FileWindow file(fileName, std::max<std::size_t>(windowBytes, 64));
    RefsReading r{fileName};
    ByteReader head(file.bytes());
    if (!readRefsHeader(head, r))
        return false;
    file.consume(head.pos());
    while (r.remaining > 0) {
        ByteReader in(file.bytes());
        readRefEntries(in, r, false);
        file.consume(in.pos());
        if (r.remaining > 0 && !file.more()) {
            // The file ends within an entry: its error, after the entries before it.
            ByteReader rest(file.bytes());
            readRefEntries(rest, r, true);
        }
    }
    return true;
}

// ---- search definitions ------------------------------------------------------------------

std::vector<std::uint8_t> TSpectralDataBase::encodeSearches() const
{
    const std::size_t n = FDescriptorList.size();
    ByteWriter out;
    writeHeader(out, DatabaseMagic);
    WriteUtf8String16(out, FSamplePathRoot);
    out.i32le(count32Of(n));
    out.i32le(count32Of(FSearchesList.size()));
    for (const auto& s : FSearchesList) {
        WriteUtf8String16(out, s->Name);
        out.i32le(s->SearchType);
        out.i32le(s->xarea_Type);
        for (const double v : {s->xarea_1, s->xarea_2, s->xarea_3, s->xarea_4})
            out.f64le(v);
        out.i32le(s->xarea_xtype);
        out.i32le(s->SpecType);
        out.i32le(s->Impact);
        writeIndexes(out, s->SearchDescriptorValues, n);
    }
    return out.take();
}

bool TSpectralDataBase::decodeSearches(std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    ByteReader in(bytes);
    if (!checkMagic(in, DatabaseMagic, notAReferenceDatabaseText(baseName(fileName))))
        return false;
    in.f64le(); // every version has this layout
    FSamplePathRoot = ReadUtf8String16(in);
    const std::size_t n = count32(in);
    const std::size_t s = count32(in);
    const std::size_t atLeast = static_cast<std::size_t>(DescriptorCount());
    for (std::size_t i = 0; i < s; ++i) {
        auto d = std::make_unique<TSearchDefinition>();
        d->Name = ReadUtf8String16(in);
        d->SearchType = in.i32le();
        d->xarea_Type = in.i32le();
        d->xarea_1 = in.f64le();
        d->xarea_2 = in.f64le();
        d->xarea_3 = in.f64le();
        d->xarea_4 = in.f64le();
        d->xarea_xtype = in.i32le();
        d->SpecType = in.i32le();
        d->Impact = in.i32le();
        d->SearchDescriptorValues = readIndexes(in, n, atLeast);
        for (std::int32_t& v : d->SearchDescriptorValues)
            if (v < 0 || v > MaxFilterValue)
                v = -1;
        AddSearch(std::move(d));
    }
    return true;
}

void TSpectralDataBase::SaveSearchesToFile(const std::string& fileName) const
{
    writeFileAtomically(fileName, encodeSearches());
}

bool TSpectralDataBase::OpenSearchesFromFile(const std::string& fileName)
{
    return decodeSearches(readWholeFile(fileName), fileName);
}

// ---- sample results ----------------------------------------------------------------------

std::vector<std::uint8_t> TSpectralDataBase::encodeSampleResult(const TSampleEntry& sample) const
{
    for (const auto& r : sample.SpecResultsList)
        checkSpekBlockWritable(*r->Spektrum);
    ByteWriter out;
    writeHeader(out, ResultMagic);
    WriteUtf8String16(out, sample.SampleID);
    WriteUtf8String16(out, sample.DbName);
    out.i32le(count32Of(sample.SpecResultsList.size()));
    for (const auto& r : sample.SpecResultsList) {
        WriteUtf8String16(out, r->SearchName);
        const std::size_t h = std::min(static_cast<std::size_t>(std::max(MaxHitsSaved, 0)), r->HitList.size());
        out.i32le(static_cast<std::int32_t>(h));
        for (std::size_t k = 0; k < h; ++k) {
            out.i32le(r->HitList[k].db_ID);
            out.f64le(r->HitList[k].score);
        }
        writeSpekBlock(out, *r->Spektrum);
    }
    return out.take();
}

bool TSpectralDataBase::decodeSampleResult(std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    ByteReader in(bytes);
    if (!checkMagic(in, ResultMagic, notASearchResultText(baseName(fileName))))
        return false;
    const int layout = blockLayout(in.f64le(), fileName);
    auto sample = std::make_unique<TSampleEntry>();
    sample->SampleID = ReadUtf8String16(in);
    sample->DbName = ReadUtf8String16(in);
    const std::size_t r = count32(in);
    // The sample is listed with the results read whole, also when a later one fails.
    TSampleEntry& kept = *FSamplesList.emplace_back(std::move(sample));
    for (std::size_t i = 0; i < r; ++i) {
        auto result = std::make_unique<TSpecResult>();
        result->SearchName = ReadUtf8String16(in);
        const std::size_t h = count32(in);
        in.need(static_cast<std::uint64_t>(h) * 12);
        result->HitList.resize(h);
        for (THitEntry& hit : result->HitList) {
            hit.db_ID = in.i32le();
            hit.score = in.f64le();
        }
        result->Spektrum = readBlock(in, layout);
        kept.SpecResultsList.push_back(std::move(result));
    }
    return true;
}

std::vector<std::string> TSpectralDataBase::SaveSampleResultsToFile(const std::string& folder) const
{
    std::error_code ec;
    const std::string target =
        !folder.empty() && std::filesystem::is_directory(folder, ec) ? folder : options().Spektrenordner;
    // Every file is made before the first is written: a spectrum that cannot be stored
    // leaves no results written.
    std::set<std::string> taken;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const auto& s : FSamplesList)
        files.emplace_back(sampleResultFileName(target, s->SampleID, taken), encodeSampleResult(*s));
    std::vector<std::string> written;
    for (const auto& [name, bytes] : files) {
        writeFileAtomically(name, bytes);
        written.push_back(name);
    }
    return written;
}

bool TSpectralDataBase::OpenSampleResultFromFile(const std::string& fileName)
{
    return decodeSampleResult(readWholeFile(fileName), fileName);
}

} // namespace ardeno
