/*
 * Holds the lists of descriptors, reference entries, searches and samples, and derives the IDs
 * that tie spectra to them. A spectrum passed to AddRefEntry or AddSampleSpec first gets an ID
 * from its path or legend through CreateIDWith, then moves into an entry the database owns.
 * References are looked up by binary search on db_ID, which relies on the list staying in
 * ascending order, while samples and searches are found by scanning for their names. Pointers
 * handed out do not own their items and end with the item's removal.
 */
#include "database/SpectralDataBase.h"

#include "core/Errors.h"
#include "core/Options.h"
#include "core/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace ardeno {

namespace {

// Folder delimiters of a stored file name: '/' here, '\' in names that came from files
// written on Windows.
bool isDelimiter(char c) { return c == '/' || c == '\\'; }

std::size_t lastDelimiter(std::string_view path)
{
    // The test comes before the decrement, so the unsigned index ends at 0 and an empty path skips
    // the loop.
    for (std::size_t i = path.size(); i-- > 0;)
        if (isDelimiter(path[i]))
            return i;
    return std::string_view::npos;
}

// The file name without its folder.
std::string_view fileNamePart(std::string_view path)
{
    const std::size_t d = lastDelimiter(path);
    return d == std::string_view::npos ? path : path.substr(d + 1);
}

// The folder without the file name and without the trailing delimiter.
std::string_view folderPart(std::string_view path)
{
    const std::size_t d = lastDelimiter(path);
    return d == std::string_view::npos ? std::string_view() : path.substr(0, d);
}

// Picks the raw text of an ID. For "data/S1/a.b.spc", source 0 gives the folder name "S1" and
// source 1 gives "a.b", cut at the last dot of the file name; source 2 is the legend. Other codes
// give an empty text.
std::string idSource(const Spek_Type& spek, int source)
{
    const std::string_view path = spek.DateiName.str();
    switch (source) {
    case 0: return std::string(fileNamePart(folderPart(path)));
    case 1: {
        const std::string_view name = fileNamePart(path);
        const std::size_t dot = name.rfind('.');
        return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
    }
    case 2: return spek.Text1.str();
    default: return {};
    }
}

// The last n characters of a UTF-8 text that is longer.
std::string utf8Right(std::string_view s, std::size_t n)
{
    // Skips the leading length - n characters by their byte size, so no multi-byte character is
    // split. The text must have at least n characters, otherwise the unsigned subtraction wraps.
    const std::size_t length = utf8Length(s);
    return std::string(s.substr(utf8Left(s, length - n).size()));
}

template <class T>
T* itemAt(const std::vector<std::unique_ptr<T>>& list, int i)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (i < 0 || static_cast<std::size_t>(i) >= list.size())
        throw ListIndexError(i);
    return list[static_cast<std::size_t>(i)].get();
}

template <class T>
void removeAt(std::vector<std::unique_ptr<T>>& list, int i)
{
    // Called for its range check alone: it throws before erase sees a bad index.
    itemAt(list, i);
    list.erase(list.begin() + i);
}

} // namespace

TDescriptor MethodDescriptor()
{
    TDescriptor d;
    d.name = MethodDescriptorName;
    for (const std::string_view v : MethodDescriptorValues)
        d.values.emplace_back(v);
    return d;
}

// Shortens the source text only when it has more than CharNumber characters. The separator modes
// then cut at the first match and ignore the limit: with limit 5 and separator "_", "S12_a_b"
// becomes "S12" from the beginning or "a_b" from the end, while "S1_a" stays whole.
std::string CreateIDWith(const Spek_Type& spek, const TIdentify& settings)
{
    std::string text = idSource(spek, settings.ID_source);
    // A negative setting counts as 0; cast directly it would become a huge limit.
    const std::size_t limit = static_cast<std::size_t>(std::max(settings.CharNumber, 0));
    if (utf8Length(text) <= limit)
        return text;
    if (settings.FixedLength)
        return settings.FirstPart ? std::string(utf8Left(text, limit)) : utf8Right(text, limit);
    // An empty separator is never found.
    if (settings.FromBeginning) {
        const std::string& sep = settings.CharStringBeginning;
        const std::size_t at = sep.empty() ? std::string::npos : text.find(sep);
        return at == std::string::npos ? text : text.substr(0, at);
    }
    const std::string& sep = settings.CharStringEnd;
    const std::size_t at = sep.empty() ? std::string::npos : text.find(sep);
    return at == std::string::npos ? text : text.substr(at + sep.size());
}

TSpectralDataBase::~TSpectralDataBase() = default;

std::string TSpectralDataBase::CreateID(const Spek_Type& spek) const
{
    return CreateIDWith(spek, options().IdentifySettings);
}

PDescriptor TSpectralDataBase::Descriptor(int i) const { return itemAt(FDescriptorList, i); }
PRefEntry TSpectralDataBase::Entry(int i) const { return itemAt(FEntryList, i); }
PSearchDefinition TSpectralDataBase::Search(int i) const { return itemAt(FSearchesList, i); }
PSample TSpectralDataBase::Sample(int i) const { return itemAt(FSamplesList, i); }

PDescriptor TSpectralDataBase::AddDescriptor(std::unique_ptr<TDescriptor> descriptor)
{
    FDescriptorList.push_back(std::move(descriptor));
    // The pointer stays valid when the vector grows, because only the owning pointers move, not
    // the items.
    return FDescriptorList.back().get();
}

PSearchDefinition TSpectralDataBase::AddSearch(std::unique_ptr<TSearchDefinition> search)
{
    FSearchesList.push_back(std::move(search));
    return FSearchesList.back().get();
}

PRefEntry TSpectralDataBase::AddRefEntry(SpekPtr spek)
{
    auto entry = std::make_unique<TRefEntry>();
    // One above the last entry's, and above every ID given out before: removing the last
    // entry must not hand its ID to the next one while hits still refer to it.
    const std::int64_t id = std::max<std::int64_t>(FEntryList.empty() ? 0 : FEntryList.back()->db_ID + 1ll, FNextID);
    // A file may hold the largest identifier there is.
    if (id > std::numeric_limits<std::int32_t>::max())
        throw Error("No further reference entry can be added to this database.");
    entry->db_ID = static_cast<std::int32_t>(id);
    FNextID = id + 1;
    // The ID and the method must be read before spek is moved into the entry.
    entry->RefID = CreateID(*spek);
    // At least one element is made even without descriptors, since element 0 takes the method.
    entry->DescriptorValues.assign(static_cast<std::size_t>(std::max(DescriptorCount(), 1)), -1);
    entry->DescriptorValues[0] = spek->Methode;
    entry->Spektrum = std::move(spek);
    FEntryList.push_back(std::move(entry));
    return FEntryList.back().get();
}

bool TSpectralDataBase::AddSampleSpec(SpekPtr& spek)
{
    const std::string id = CreateID(*spek);
    // Takes the first sample with this ID, whereas SampleEntry searches from the back; the two
    // differ only if AddSample has listed an ID twice.
    const auto sameID = std::find_if(FSamplesList.begin(), FSamplesList.end(),
                                     [&](const std::unique_ptr<TSampleEntry>& s) { return s->SampleID == id; });
    auto result = std::make_unique<TSpecResult>();
    if (sameID == FSamplesList.end()) {
        auto sample = std::make_unique<TSampleEntry>();
        sample->SampleID = id;
        result->Spektrum = std::move(spek);
        sample->SpecResultsList.push_back(std::move(result));
        FSamplesList.push_back(std::move(sample));
        return true;
    }
    auto& results = (*sameID)->SpecResultsList;
    // Results without a spectrum cannot match. The legend alone decides, so a second spectrum with
    // the same legend is skipped even if its data differ.
    const bool known = std::any_of(results.begin(), results.end(), [&](const std::unique_ptr<TSpecResult>& r) {
        return r->Spektrum && r->Spektrum->Text1 == spek->Text1;
    });
    if (known)
        return false;
    result->Spektrum = std::move(spek);
    results.push_back(std::move(result));
    return true;
}

PRefEntry TSpectralDataBase::ReferenceEntry(std::int32_t db_ID) const
{
    // The entries ascend by db_ID, with gaps.
    const auto it = std::lower_bound(FEntryList.begin(), FEntryList.end(), db_ID,
                                     [](const std::unique_ptr<TRefEntry>& e, std::int32_t id) { return e->db_ID < id; });
    // lower_bound stops at the first ID not below the one sought. With IDs 0, 1 and 4, asking for
    // 3 lands on 4, so equality has to be checked.
    return it != FEntryList.end() && (*it)->db_ID == db_ID ? it->get() : nullptr;
}

SpekPointer TSpectralDataBase::ReferenceSpectrum(std::int32_t db_ID) const
{
    const PRefEntry entry = ReferenceEntry(db_ID);
    return entry ? entry->Spektrum.get() : nullptr;
}

PSample TSpectralDataBase::SampleEntry(const std::string& sampleID) const
{
    for (auto it = FSamplesList.rbegin(); it != FSamplesList.rend(); ++it)
        if ((*it)->SampleID == sampleID)
            return it->get();
    return nullptr;
}

PSpecResult TSpectralDataBase::SampleSpecResult(const std::string& sampleID, const std::string& specName) const
{
    const PSample sample = SampleEntry(sampleID);
    if (!sample)
        return nullptr;
    const auto& results = sample->SpecResultsList;
    for (auto it = results.rbegin(); it != results.rend(); ++it)
        if ((*it)->Spektrum && (*it)->Spektrum->Text1 == specName)
            return it->get();
    return nullptr;
}

std::vector<PSearchDefinition> TSpectralDataBase::SearchGroup(const std::string& searchName) const
{
    std::vector<PSearchDefinition> group;
    for (const auto& s : FSearchesList)
        if (s->Name == searchName)
            group.push_back(s.get());
    return group;
}

// The exchange leaves an empty list behind; the sample objects keep their addresses, only their
// owner changes.
std::vector<std::unique_ptr<TSampleEntry>> TSpectralDataBase::TakeSamples() { return std::exchange(FSamplesList, {}); }

PSample TSpectralDataBase::AddSample(std::unique_ptr<TSampleEntry> sample)
{
    FSamplesList.push_back(std::move(sample));
    return FSamplesList.back().get();
}

void TSpectralDataBase::RemoveDescriptors() { FDescriptorList.clear(); }
// Erasing keeps the ascending order that ReferenceEntry needs, but moves later entries down one
// index. Code that removes several by index should go from the highest down.
void TSpectralDataBase::RemoveRefEntry(int i) { removeAt(FEntryList, i); }
void TSpectralDataBase::RemoveSearches(int i) { removeAt(FSearchesList, i); }
void TSpectralDataBase::RemoveSample(int i) { removeAt(FSamplesList, i); }

bool passesFilter(const TSearchDefinition& def, const TRefEntry& entry)
{
    const auto& filter = def.SearchDescriptorValues;
    for (std::size_t k = 0; k < filter.size(); ++k) {
        if (filter[k] == -1)
            continue;
        // A position the entry has no value for fails unless its filter is -1. Filter {3, -1, 2}
        // passes {3, 0, 2} but rejects {3, 0}; an empty filter passes every entry.
        if (k >= entry.DescriptorValues.size() || entry.DescriptorValues[k] != filter[k])
            return false;
    }
    return true;
}

} // namespace ardeno
