#pragma once
// Ocean Optics processed-spectrum files (.ProcSpec): a zip archive whose entry "ps_....xml"
// holds the spectrum as XML, one value per line. The wavelengths come from
// <channelWavelengths>, the kind of values from the first <yUnits ... reference=...> line
// after them (counts, absorbance, transmission, reflection), the values from <pixelValues>
// for counts and from <processedPixels> otherwise. The points are put on an even grid; one
// spectrum per file.

#include <core/Spectrum.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ardeno {

inline constexpr int ProcSpecTyp = 42;
inline constexpr std::string_view ProcSpecTag = "oo_procspec";
// The largest spectrum document the reader inflates.
inline constexpr std::uint64_t ProcSpecMaxEntrySize = 256ull << 20;

// Appends at most one record. A damaged archive or entry is a read error, a value that is not
// a number the conversion error; an archive without a "ps_" entry, or a document without the
// elements, adds nothing.
void LoadOceanOpticsProcSpecFile(SpekList& list, const std::string& fileName);
// The same over the archive's bytes in memory.
void LoadOceanOpticsProcSpec(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);
// The spectrum document's text (its bytes as stored in the archive).
void LoadOceanOpticsProcSpecXml(SpekList& list, std::string_view xml, const std::string& fileName);

} // namespace ardeno
