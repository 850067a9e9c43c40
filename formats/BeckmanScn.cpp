/*
 * Decodes a DU scan by deriving the point count from the header's range and step. The count is
 * checked before memory is taken, the values are read in file order, and a falling scan is turned
 * round at the end.
 */
#include "formats/BeckmanScn.h"

#include "formats/ReaderSteps.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Utils.h>

#include <algorithm>
#include <cmath>

namespace ardeno {

void LoadBeckmanScn(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    ByteReader in(bytes);
    const std::string tag = ReadAnsiStringAt(in, 0, 6);
    // An empty tag would be found at position 0 and pass, so it is ruled out first.
    if (tag.empty() || std::string_view("S_SCAN S_NSCN").find(tag) == std::string_view::npos)
        return;

    SpekPtr spek = newReaderRecord(fileName, BeckmanScnTyp, BeckmanScnTag);
    Spek_Type& s = *spek;
    s.xachse = xunit::Nanometer;
    s.Methode = method::UvVis;
    s.StartX = in.at(38).f32be();
    const double last = in.at(42).f32be();
    s.yachse = in.at(46).u8() == 0 ? yunit::Absorbance : yunit::TransmittancePercent;
    s.dX = in.at(51).f32be();

    // The count follows from the range and the step; it must fit the bytes after the header.
    const double n = std::nearbyint(floatDivide(last - s.StartX, s.dX)) + 1;
    // Must precede the check, which counts the bytes from here on. 800 to 200 by -1 gives 601
    // points.
    in.seek(59);
    enforce(std::isfinite(n) && n >= 1 && n <= static_cast<double>(in.remaining() / 4));
    s.OrdinatenWerte.resize(static_cast<std::size_t>(n));
    for (double& v : s.OrdinatenWerte)
        v = in.f32be();
    s.AnzahlWerte = static_cast<std::int32_t>(s.OrdinatenWerte.size());

    storeTransmittanceForm(s);
    if (last < s.StartX) {
        // With 601 points from 800 by -1 the new start is 800 - 600 = 200 and the step 1.
        s.StartX += (n - 1) * s.dX;
        s.dX = -s.dX;
        std::reverse(s.OrdinatenWerte.begin(), s.OrdinatenWerte.end());
    }
    appendIfEnoughValues(list, std::move(spek));
}

void LoadBeckmanScnFile(SpekList& list, const std::string& fileName)
{
    LoadBeckmanScn(list, readWholeFile(fileName), fileName);
}

} // namespace ardeno
