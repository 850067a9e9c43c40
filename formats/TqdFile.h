#pragma once
// The program's own spectrum list file (".tqd"; ".qel" names the same format). A 6-byte real
// version number, an Int32 count of spectra and one spectrum block per spectrum (see
// SpectrumBlock.h). Version 88 is written and read; version 80, whose 936-byte record has
// no solvent, time, wavelength grid, display offsets, method, positions or transform type and
// whose blocks end after the peaks, is read. Files of any other version yield nothing.

#include "core/Spectrum.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace ardeno {

// Appends one new record per stored spectrum to list. A malformed file throws ReadError
// ("Stream read error"); the records appended before it stay, each complete. A stored file
// name "CLIPTMP" (in any letter case) becomes fileName; acquisition Typ codes become 69.
void LoadTqdFile(SpekList& list, const std::string& fileName);
// The same records, in the same order, each handed to take as soon as it is complete instead
// of being kept: a caller done with a record before the next one is read frees it, so the
// values of a large file never need fresh memory all at once. After an error the records
// handed over before it stay handed over.
void ReadTqdFileRecords(const std::string& fileName, const std::function<void(SpekPtr)>& take);
// The same from the file's bytes.
void decodeTqdFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

// Writes every spectrum of list to fileName (version 88), replacing the file only when the
// new one is complete. Afterwards each record's AnzahlWerte equals its value count and a
// record whose DateiName was shorter than two characters carries fileName.
void SaveTqdListFile(std::span<Spek_Type* const> list, const std::string& fileName);
void SaveTqdListFile(const SpekList& list, const std::string& fileName);
// One spectrum as a file of one spectrum; the record is updated as above.
void SaveSingleTqdFile(Spek_Type& spek, const std::string& fileName);

// The file's bytes for these spectra, as the writers store them (the records are not changed).
std::vector<std::uint8_t> encodeTqdFile(std::span<const Spek_Type* const> list, const std::string& fileName);

} // namespace ardeno
