// The spectral database's structure, references, search definitions and result files, read
// from memory. Each input goes to all four readers; every entry and result they list must hold
// a whole spectrum.
// fuzz-seeds: tqdd tqdr tqds tqsr
// fuzz-libraries: database

#include "fuzz/FuzzSupport.h"

#include "database/SpectralDataBase.h"

using namespace ardeno;

namespace {

void checkWhole(const Spek_Type* s)
{
    if (!s || static_cast<std::size_t>(s->AnzahlWerte) != s->OrdinatenWerte.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    fuzz::InputPrompts prompts(data, size);
    const std::span<const std::uint8_t> bytes(data, size);
    TSpectralDataBase db;
    db.AddDescriptor(std::make_unique<TDescriptor>(MethodDescriptor()));
    fuzz::acceptOnlyOwnErrors([&] { db.decodeStructure(bytes, "input.tqdd"); });
    fuzz::acceptOnlyOwnErrors([&] { db.decodeRefs(bytes, "input.tqdr"); });
    fuzz::acceptOnlyOwnErrors([&] { db.decodeSearches(bytes, "input.tqds"); });
    fuzz::acceptOnlyOwnErrors([&] { db.decodeSampleResult(bytes, "input.tqsr"); });
    for (const auto& e : db.EntryList()) {
        checkWhole(e->Spektrum.get());
        if (e->DescriptorValues.size() < static_cast<std::size_t>(db.DescriptorCount()))
            std::abort();
    }
    for (const auto& s : db.SamplesList())
        for (const auto& r : s->SpecResultsList)
            checkWhole(r->Spektrum.get());
    // What was read can be written again.
    fuzz::acceptOnlyOwnErrors([&] {
        db.encodeStructure();
        db.encodeRefs();
        db.encodeSearches();
        for (const auto& s : db.SamplesList())
            db.encodeSampleResult(*s);
    });
    return 0;
}
