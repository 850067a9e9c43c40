#pragma once
// The in-memory spectral database of one identification view: categorical descriptors
// with their allowed values, reference entries (one reference spectrum each, with one value
// index per descriptor), search definitions (named, weighted comparisons of a sample with
// the references) and the loaded samples with their hit lists.
//
// The database owns everything it holds. Items live in their own heap blocks so that the
// pointers handed out (PRefEntry, PSample ...) stay valid while other items are added;
// removing an item releases it.
//
// Searching (database/HitList.cpp): a search group is every definition that bears one search
// name. Each kept definition compares the sample with every reference that passes its
// descriptor filter and gives a score (1 for identical spectra) times its weight; the
// weighted scores are summed per reference, scaled to per cent and sorted.

#include "core/Axes.h"
#include "core/Spectrum.h"
#include "database/Similarity.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

class ByteReader;
struct TIdentify;

// A descriptor: a name (the grid header) and its allowed values. A value is referred to
// everywhere by its index in `values`.
struct TDescriptor {
    std::string name;
    std::vector<std::string> values;
};

// One reference spectrum.
struct TRefEntry {
    std::int32_t db_ID = 0;   // unique and ascending within the database, never reused
    std::string RefID;        // made by CreateID, editable in the reference grid
    std::vector<std::int32_t> DescriptorValues; // per descriptor: value index, -1 not assigned
    SpekPtr Spektrum;
    // The reference's values over the current sample's window, made by CreateRefArrays: its
    // row of the database's reference arrays, which live as long as the database.
    std::span<const double> yarray;
};

// Search types.
namespace searchtype {
inline constexpr int SpectralSimilarity = 0, PeakPattern = 1, PeakPatternHeights = 2, PeakPosition = 3,
                     MinimumPosition = 4, PeakWidth = 5, PeakDistance = 6, MinimumDistance = 7,
                     AverageRatio = 8, MaximumRatio = 9, MinimumRatio = 10, PeakWidthRatio = 11;
}
// How the x window of a definition is given.
namespace xareatype {
inline constexpr int Range = 0, TwoRanges = 1, Position = 2, TwoPositions = 3, WholeSpectrum = 4;
}
// Which form of the spectra a definition compares.
namespace spectype {
inline constexpr int Original = 0, Smoothed = 1, FirstDerivative = 2, SecondDerivative = 3;
}

inline constexpr std::array<std::string_view, 12> SearchTypeTexts = {
    "spectral similarity",          "pattern of peak positions",       "pattern of peak pos.+heights",
    "single peak position (highest)", "single minimum position",       "single peak width",
    "distance of 2 peak positions", "distance of 2 minimum positions", "ratio of 2 average values",
    "ratio of 2 maximum values",    "ratio of 2 minimum values",       "ratio of 2 peak widths"};
inline constexpr std::array<std::string_view, 5> XAreaTypeTexts = {
    "in the range from", "in the ranges from", "at the position", "at the positions", "of the whole spectrum"};
inline constexpr std::array<std::string_view, 4> SpecTypeTexts = {"original", "smoothed", "1st derivative",
                                                                  "2nd derivative"};

// The method descriptor, always descriptor 0: value index = Spek_Type::Methode.
inline constexpr std::string_view MethodDescriptorName = "method";
inline constexpr std::array<std::string_view, 11> MethodDescriptorValues = {
    "UV-VIS", "NIR", "FTIR", "Raman", "fluorescence", "LIBS", "CD", "irradiance", "scope", "XRF", "THz"};
TDescriptor MethodDescriptor();

// One comparison; the definitions that share a Name form one combined search.
struct TSearchDefinition {
    std::string Name;
    std::int32_t SearchType = searchtype::SpectralSimilarity;
    std::int32_t xarea_Type = xareatype::WholeSpectrum;
    double xarea_1 = -1.0, xarea_2 = -1.0, xarea_3 = -1.0, xarea_4 = -1.0;
    std::int32_t xarea_xtype = -1; // unit the window was entered in (shown only; windows are
                                   // read in the sample's working x unit)
    std::int32_t SpecType = spectype::Original;
    std::int32_t Impact = 100;     // weight within the combined search, 1..100
    // Per descriptor: the value index a reference must have, -1 all values. Element 0 is
    // the method.
    std::vector<std::int32_t> SearchDescriptorValues;
};

// One hit of a sample spectrum.
struct THitEntry {
    std::int32_t db_ID = 0;
    double score = 0; // per cent; 100 for an identical reference
};

// One sample spectrum and its search.
struct TSpecResult {
    SpekPtr Spektrum;
    std::string SearchName;
    std::vector<THitEntry> HitList; // descending by score
};

// One sample: every sample spectrum with the same ID.
struct TSampleEntry {
    std::string SampleID;
    std::string DbName; // database the sample was last searched in
    std::vector<std::unique_ptr<TSpecResult>> SpecResultsList;
};

using PDescriptor = TDescriptor*;
using PRefEntry = TRefEntry*;
using PSearchDefinition = TSearchDefinition*;
using PSample = TSampleEntry*;
using PSpecResult = TSpecResult*;

// The windows of a definition for one spectrum, in display x, each ordered ascending.
// A window the definition does not give (window 2 of the one-window types, both of
// xarea_Type 4) is the whole spectrum: the display x of its first and last point.
struct SearchWindows {
    double lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
};
SearchWindows searchWindows(const TSearchDefinition& def, const Spek_Type& spek, const Achsdata& achsen);

// The axes every value of a search is read in for this sample: absorbance, and the x unit
// of the sample (Raman shift read as wavenumber; pixel as pixel; other codes as nm).
Achsdata searchAxes(const Spek_Type& sample);

class TSpectralDataBase {
public:
    TSpectralDataBase() = default;
    ~TSpectralDataBase();
    TSpectralDataBase(const TSpectralDataBase&) = delete;
    TSpectralDataBase& operator=(const TSpectralDataBase&) = delete;

    // Texts and switches.
    const std::string& DataBaseName() const { return FDataBaseName; }
    void setDataBaseName(std::string s) { FDataBaseName = std::move(s); }
    const std::string& DatabaseDescription() const { return FDatabaseDescription; }
    void setDatabaseDescription(std::string s) { FDatabaseDescription = std::move(s); }
    const std::string& DataPathRoot() const { return FDataPathRoot; }
    void setDataPathRoot(std::string s) { FDataPathRoot = std::move(s); }
    const std::string& SamplePathRoot() const { return FSamplePathRoot; }
    void setSamplePathRoot(std::string s) { FSamplePathRoot = std::move(s); }
    bool AbsolutPathes() const { return FAbsolutPathes; }
    void setAbsolutPathes(bool b) { FAbsolutPathes = b; }

    std::int32_t MaxHitsDisplayed = 5; // hits shown per sample spectrum (MaxHitsDisp)
    std::int32_t MaxHitsSaved = 50;    // hits written per sample spectrum (MaxHitsSave)

    // The counts are those of the lists; there is no separate count to drift from them.
    int DescriptorCount() const { return static_cast<int>(FDescriptorList.size()); }
    int EntryCount() const { return static_cast<int>(FEntryList.size()); }
    int SearchesCount() const { return static_cast<int>(FSearchesList.size()); }
    int SamplesCount() const { return static_cast<int>(FSamplesList.size()); }

    // The lists in their orders (descriptors in column order, entries ascending by db_ID,
    // definitions in grid row order, samples as loaded). Index access throws ListIndexError
    // outside the list.
    const std::vector<std::unique_ptr<TDescriptor>>& DescriptorList() const { return FDescriptorList; }
    const std::vector<std::unique_ptr<TRefEntry>>& EntryList() const { return FEntryList; }
    const std::vector<std::unique_ptr<TSearchDefinition>>& SearchesList() const { return FSearchesList; }
    const std::vector<std::unique_ptr<TSampleEntry>>& SamplesList() const { return FSamplesList; }
    PDescriptor Descriptor(int i) const;
    PRefEntry Entry(int i) const;
    PSearchDefinition Search(int i) const;
    PSample Sample(int i) const;

    PDescriptor AddDescriptor(std::unique_ptr<TDescriptor> descriptor);
    PSearchDefinition AddSearch(std::unique_ptr<TSearchDefinition> search);
    // A new entry for spek (taken over): db_ID one above the last entry's (0 for the first),
    // RefID from CreateID, descriptor values [Methode, -1, ...] for every descriptor.
    PRefEntry AddRefEntry(SpekPtr spek);
    // Files spek under its sample ID: a new sample entry for a new ID, else a new result in
    // the first entry with that ID, unless a result there already has spek's legend. Takes
    // spek (and returns true) unless it is skipped; a skipped spectrum stays the caller's.
    bool AddSampleSpec(SpekPtr& spek);

    // The reference or sample ID of a spectrum by the identification options.
    std::string CreateID(const Spek_Type& spek) const;

    // The entry with that db_ID, nullptr when there is none (an ID from a result file of
    // another database): callers skip such hits.
    PRefEntry ReferenceEntry(std::int32_t db_ID) const;
    SpekPointer ReferenceSpectrum(std::int32_t db_ID) const;
    // The last sample entry with that ID (case-sensitive), nullptr when none.
    PSample SampleEntry(const std::string& sampleID) const;
    // Within that entry, the last result whose spectrum's legend is specName; nullptr when none.
    PSpecResult SampleSpecResult(const std::string& sampleID, const std::string& specName) const;
    // Every definition named searchName (case-sensitive), in list order.
    std::vector<PSearchDefinition> SearchGroup(const std::string& searchName) const;

    // Hands every sample entry over (the database keeps none), and takes one.
    std::vector<std::unique_ptr<TSampleEntry>> TakeSamples();
    PSample AddSample(std::unique_ptr<TSampleEntry> sample);

    void RemoveDescriptors();
    void RemoveRefEntry(int i);
    void RemoveSearches(int i);
    void RemoveSample(int i);

    // ---- files (database/DatabaseFiles.cpp, layouts in database/DatabaseFiles.h) ---------
    // The readers show one message and read nothing when the file's magic text is not the
    // database's, and return false then. A file that ends early or holds a count larger than
    // what follows throws ReadError ("Stream read error"): what was read before stays, each
    // entry, definition or result complete. References and result files of a version other
    // than 32, 48 or 64 are refused with an error before anything is appended.
    // Every entry read and every definition read holds at least one value per descriptor of
    // the database (-1 where the file holds fewer).
    void SaveStructuretoFile(const std::string& fileName) const;
    bool OpenStructureFromFile(const std::string& fileName);
    void SaveRefstoFile(const std::string& fileName) const;
    // The references file is read front to back, windowBytes at a time, and decoded as it is
    // read (the window grows for an entry larger than it).
    static constexpr std::size_t RefsWindowBytes = std::size_t{8} << 20;
    bool OpenRefsFromFile(const std::string& fileName, std::size_t windowBytes = RefsWindowBytes);
    void SaveSearchesToFile(const std::string& fileName) const;
    bool OpenSearchesFromFile(const std::string& fileName);
    // One result file per sample into folder, or into the spectra folder when folder does
    // not exist; returns the files written.
    std::vector<std::string> SaveSampleResultsToFile(const std::string& folder) const;
    bool OpenSampleResultFromFile(const std::string& fileName);
    // The readers on a file's bytes; fileName names the file in messages.
    bool decodeStructure(std::span<const std::uint8_t> bytes, const std::string& fileName);
    bool decodeRefs(std::span<const std::uint8_t> bytes, const std::string& fileName);
    bool decodeSearches(std::span<const std::uint8_t> bytes, const std::string& fileName);
    bool decodeSampleResult(std::span<const std::uint8_t> bytes, const std::string& fileName);
    // The writers' bytes.
    std::vector<std::uint8_t> encodeStructure() const;
    std::vector<std::uint8_t> encodeRefs() const;
    std::vector<std::uint8_t> encodeSearches() const;
    std::vector<std::uint8_t> encodeSampleResult(const TSampleEntry& sample) const;

    // The hit list of sample for a search group. hitList is replaced by the hits, best
    // first (among equal scores the later entry first); it is left as passed when there is
    // no hit (no definition kept for the sample's method, or no reference passed a filter).
    void CalcHitList(const Spek_Type& sample, const std::vector<PSearchDefinition>& group,
                     std::vector<THitEntry>& hitList) const;
    // The same, but a similarity definition correlates with each entry's yarray, which
    // CreateRefArrays must have made for this sample and definition.
    void CalcHitListPreArray(const Spek_Type& sample, const std::vector<PSearchDefinition>& group,
                             std::vector<THitEntry>& hitList) const;
    // CalcHitListPreArray for several samples on the points the arrays were made for:
    // hitLists[k] is what CalcHitListPreArray gives samples[k], bit for bit. The references
    // are read once for every few samples instead of once per sample.
    void CalcHitListsPreArray(std::span<const Spek_Type* const> samples, const std::vector<PSearchDefinition>& group,
                              std::vector<std::vector<THitEntry>>& hitLists) const;
    // Fills the yarray of every entry that passes def's filter with its values at the
    // sample's points of window 1 (all points for xarea_Type 4). Arrays made for the same
    // points, form and filter are kept.
    void CreateRefArrays(const Spek_Type& sample, const TSearchDefinition& def);

private:
    // Reading a references file: its header, then its entries in batches.
    struct RefsReading {
        std::string fileName;
        int layout = 64;
        std::size_t descriptors = 0; // the file's descriptor count
        std::size_t atLeast = 0;     // values every entry gets
        std::size_t remaining = 0;   // entries not listed yet
    };
    bool readRefsHeader(ByteReader& in, RefsReading& r);
    // Reads and lists the entries that in holds, up to r.remaining. With last false an entry
    // that in does not hold whole is left for more bytes (in's position at its start);
    // with last true its error is thrown once the entries before it are listed.
    void readRefEntries(ByteReader& in, RefsReading& r, bool last);

    // products: for a prepared similarity search, the product of each row of the reference
    // arrays with the sample centred over its whole array (rows × stride, the sample's in
    // column 0); made here when not given.
    void calcHits(const Spek_Type& sample, const std::vector<PSearchDefinition>& group, std::vector<THitEntry>& hitList,
                  bool preArrays, const double* products = nullptr, std::size_t productStride = 1) const;
    // The similarity of a sample with an entry's array (CalcHitListPreArray).
    double preparedSimilarity(SampleSide& side, const TRefEntry& entry, const double* products,
                              std::size_t productStride) const;

    std::vector<std::unique_ptr<TDescriptor>> FDescriptorList;
    std::vector<std::unique_ptr<TRefEntry>> FEntryList;
    std::vector<std::unique_ptr<TSearchDefinition>> FSearchesList;
    std::vector<std::unique_ptr<TSampleEntry>> FSamplesList;
    bool FAbsolutPathes = false;
    std::string FDataBaseName;
    std::string FDatabaseDescription;
    std::string FDataPathRoot;
    std::string FSamplePathRoot;
    std::int64_t FNextID = 0; // above every db_ID given out while the database is open

    // What the reference arrays were last made for: the sample points' display x, the
    // working axes, the form compared and the filter.
    struct RefArraysKey {
        std::vector<double> x;
        int xTyp = -1;
        int specType = -1;
        std::vector<std::int32_t> filter;
        bool operator==(const RefArraysKey&) const = default;
    };
    RefArraysKey refArraysKey_;
    // The reference arrays: first a block of rows of refCount_ values, one for each entry that
    // passed the filter of the last CreateRefArrays, in entry order, then the arrays other
    // entries kept from before. refStats_ holds the statistics of each row of the block and
    // refMeans_ their means, the offsets of the scan.
    std::vector<double> refValues_;
    std::size_t refRows_ = 0, refCount_ = 0;
    std::vector<ReferenceStats> refStats_;
    std::vector<double> refMeans_;
};

// Whether an entry's descriptor values pass a definition's filter: every filter value is
// -1 or equal to the entry's value at its position.
bool passesFilter(const TSearchDefinition& def, const TRefEntry& entry);

// The ID a spectrum gets with these identification settings (TSpectralDataBase::CreateID
// uses the program's).
std::string CreateIDWith(const Spek_Type& spek, const TIdentify& settings);

} // namespace ardeno
