/*
 * Combines a spectrum with a constant, or two spectra point by point, by reading display values
 * through one AxisConverter and storing the results through another built on the new record. The
 * four two-spectrum functions share combineSpektren, which takes its limits from CommonXRange,
 * walks the first spectrum's grid and then lets CutParallelLists trim the lists and peaks. Each
 * result is built in a local record and moved into the caller's pointer as the last step, so an
 * exception leaves that pointer as it was.
 */
#include "core/Arithmetic.h"

#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Utils.h"

#include <algorithm>
#include <string>

namespace ardeno {

// The y branch reads and stores through display units, so adding 0.1 to a record shown in
// transmittance changes the transmittance and not the stored absorbance by 0.1. An op outside
// constop leaves the values or the axis as they are.
void SpekConstOperation(SpekPtr& result, const Spek_Type& source, std::string_view opText, Achsdata achsen,
                        std::string_view axis, bool keepLegend, int op, double constant)
{
    if (axis == "Y") {
        SpekPtr r = CopySpekWithLists(source);
        if (!keepLegend)
            r->Text1 = source.Text1 + " " + std::string(opText) + " " + formatG(constant, 5);
        const int n = static_cast<int>(source.OrdinatenWerte.size());
        // cr is built while r still has no values. That is enough, because only its store is used,
        // which needs the header fields and not the value list.
        const AxisConverter cs(source, achsen), cr(*r, achsen);
        r->OrdinatenWerte.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            double y = cs.y(i);
            switch (op) {
            case constop::Add: y += constant; break;
            case constop::Subtract: y -= constant; break;
            case constop::Multiply: y *= constant; break;
            case constop::Divide: y = SafeDiv(y, constant); break;
            default: break;
            }
            r->OrdinatenWerte.push_back(cr.store(y));
        }
        r->AnzahlWerte = n;
        result = std::move(r);
        return;
    }

    SpekPtr r = CopySpek(source, true);
    if (!keepLegend)
        r->Text1 = source.Text1 + std::string(arithtext::XAxis) + std::string(opText) + " " + FloatToStr(constant);
    // Adding shifts only the start, while scaling must change the step too: StartX 200 and dX 0.5
    // times 2 become 400 and 1, so each point lands at twice its old x.
    switch (op) {
    case constop::Add: r->StartX += constant; break;
    case constop::Subtract: r->StartX -= constant; break;
    case constop::Multiply:
    case constop::Divide:
        if (constant == 0) {
            r->Text1 = r->Text1 + arithtext::StupidOperation;
        } else if (op == constop::Multiply) {
            r->StartX *= constant;
            r->dX *= constant;
        } else {
            r->StartX /= constant;
            r->dX /= constant;
        }
        break;
    default: break;
    }
    result = std::move(r);
}

// Works out each spectrum's ends in display units, orders them, and picks the inner one on each
// side. Both records need at least one value; combineSpektren checks this before the call.
void CommonXRange(const Spek_Type& a, const Spek_Type& b, double& xLow, double& xHigh, Achsdata achsen)
{
    const AxisConverter ca(a, achsen), cb(b, achsen);
    const int lastA = static_cast<int>(a.OrdinatenWerte.size()) - 1;
    const int lastB = static_cast<int>(b.OrdinatenWerte.size()) - 1;
    double lowA = ca.x(0), highA = ca.x(lastA);
    double lowB = cb.x(0), highB = cb.x(lastB);
    OrderPairDouble(lowA, highA);
    OrderPairDouble(lowB, highB);

    // The index step towards rising display x on a record's grid, so that a snapped end
    // moves one point inwards. Wavelength and pixel displays usually run with the index and
    // the reciprocal units against it; a record whose grid runs the other way (an ascending
    // wavenumber record shown in wavenumbers) is taken as it runs, else the snapped end
    // would land outside the other spectrum.
    const int usual = (achsen.XTyp == xunit::Nanometer || achsen.XTyp == xunit::Micrometer ||
                       achsen.XTyp == xunit::Pixel)
                          ? 1
                          : -1;
    const auto rising = [usual](const AxisConverter& c) {
        const double d = c.x(1) - c.x(0);
        return d > 0 ? 1 : d < 0 ? -1 : usual;
    };

    // With a starting at 203 in steps of 1 and b at 150 in steps of 2, a's start lies at index
    // 26.5 of b, which rounds to 26, or x 202. That is outside a, so one step inwards gives index
    // 27 and x 204.
    if (lowA > lowB)
        xLow = b.dX <= a.dX ? lowA : cb.x(cb.indexOfX(lowA) + rising(cb));
    else
        xLow = b.dX >= a.dX ? lowB : ca.x(ca.indexOfX(lowB) + rising(ca));

    if (highA > highB)
        xHigh = a.dX <= b.dX ? highB : ca.x(ca.indexOfX(highB) - rising(ca));
    else
        xHigh = a.dX >= b.dX ? highA : cb.x(cb.indexOfX(highA) - rising(cb));
}

// AnzahlWerte starts at 0 to match the empty value list; the caller fills the values and then sets
// the count.
SpekPtr CopySpekWithLists(const Spek_Type& source)
{
    SpekPtr r = CopySpek(source, false);
    r->PixelWerte = source.PixelWerte;
    r->WlWerte = source.WlWerte;
    r->AnzahlWerte = 0;
    return r;
}

// result and source must be different objects, since the result's lists are emptied before the
// source's are read.
void CutParallelLists(Spek_Type& result, const Spek_Type& source, int first, int count)
{
    const std::size_t from = static_cast<std::size_t>(std::max(first, 0));
    const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
    const int t = source.xtransformtype;
    const bool needsPixel = t == xtransform::PixelToWavelength || t == xtransform::PixelToWavelengthToRaman ||
                            t == xtransform::PixelToRaman;
    const bool needsWl = t == xtransform::PixelToWavelengthToRaman || t == xtransform::WavelengthToRaman;
    // An empty list passes only if the record's xtransformtype does not need it; a list that is
    // present must reach the last kept point.
    const auto fits = [&](const std::vector<double>& list, bool needed) {
        return list.size() >= from + n || (list.empty() && !needed);
    };

    result.PixelWerte.clear();
    result.WlWerte.clear();
    if (fits(source.PixelWerte, needsPixel) && fits(source.WlWerte, needsWl)) {
        if (!source.PixelWerte.empty())
            result.PixelWerte.assign(source.PixelWerte.begin() + static_cast<std::ptrdiff_t>(from),
                                     source.PixelWerte.begin() + static_cast<std::ptrdiff_t>(from + n));
        if (!source.WlWerte.empty()) {
            result.WlWerte.assign(source.WlWerte.begin() + static_cast<std::ptrdiff_t>(from),
                                  source.WlWerte.begin() + static_cast<std::ptrdiff_t>(from + n));
            result.Wl_StartX = source.Wl_StartX + static_cast<double>(from) * source.Wl_dX;
        }
    } else {
        // With this type AxisConverter shows OrdinatenWerte for every display unit and no longer
        // looks for the dropped lists.
        result.xtransformtype = xtransform::None;
    }

    result.Peaks.clear();
    // Peak marks are kept even where the lists were dropped. They are renumbered to the new first
    // point: with first 100 and count 50, a mark at 120 becomes 20 and one at 150 goes.
    for (const TPeak& p : source.Peaks)
        if (p.posindex >= 0 && static_cast<std::size_t>(p.posindex) >= from &&
            static_cast<std::size_t>(p.posindex) < from + n)
            result.Peaks.push_back(TPeak{p.posindex - static_cast<std::int32_t>(from), p.plabel});
}

namespace {

enum class TwoOp { Add, Subtract, Multiply, Divide };

void combineSpektren(TwoOp op, SpekPtr& result, const Spek_Type& a, const Spek_Type& b, double& xFrom,
                     double& xTo, Achsdata achsen)
{
    if (a.OrdinatenWerte.empty() || b.OrdinatenWerte.empty())
        throw Error(std::string(arithtext::NoCommonRange));
    double low = 0, high = 0;
    CommonXRange(a, b, low, high, achsen);
    // The limits are worked on in copies, so the caller's xFrom and xTo stay unchanged if the
    // range is refused.
    double from = xFrom, to = xTo;
    OrderPairDouble(from, to);
    from = std::max(from, low);
    to = std::min(to, high);
    // Crossed ends: the spectra do not overlap, or the range asked for lies outside the
    // overlap. Nothing is computed; the caller shows the text.
    if (!(from <= to))
        throw Error(std::string(arithtext::NoCommonRange));
    xFrom = from;
    xTo = to;

    SpekPtr r = CopySpek(a, false);
    if (!options().Process_Calc_KeepLegend) {
        switch (op) {
        case TwoOp::Add: r->Text1 = b.Text1 + arithtext::AddedTo + a.Text1.str(); break;
        case TwoOp::Subtract: r->Text1 = b.Text1 + arithtext::SubtractedFrom + a.Text1.str(); break;
        case TwoOp::Multiply: r->Text1 = a.Text1 + arithtext::MultipliedBy + b.Text1.str(); break;
        case TwoOp::Divide: r->Text1 = a.Text1 + arithtext::DividedBy + b.Text1.str(); break;
        }
    }
    SetXAxisFromRange(*r, a, achsen, xFrom, xTo);
    r->dX = a.dX;

    const AxisConverter ca(a, achsen), cb(b, achsen), cr(*r, achsen);
    // In a reciprocal display the low x has the high index, so the pair is ordered before the
    // loop. SetXAxisFromRange also takes the smaller index, which makes point k of r the point i0
    // + k of a.
    int i0 = ca.indexOfX(xFrom), i1 = ca.indexOfX(xTo);
    OrderPairInt(i0, i1);
    r->OrdinatenWerte.reserve(static_cast<std::size_t>(i1 - i0 + 1));
    for (int i = i0; i <= i1; ++i) {
        const double x = ca.x(i);
        // Both spectra are read at the same display x; b is interpolated there if its grid differs
        // from a's.
        const double ya = ca.yAtX(x);
        const double yb = cb.yAtX(x);
        double y = 0;
        switch (op) {
        case TwoOp::Add: y = ya + yb; break;
        case TwoOp::Subtract: y = ya - yb; break;
        case TwoOp::Multiply: y = ya * yb; break;
        case TwoOp::Divide: y = yb != 0 ? ya / yb : ya; break;
        }
        r->OrdinatenWerte.push_back(cr.store(y));
    }
    r->AnzahlWerte = static_cast<std::int32_t>(r->OrdinatenWerte.size());
    // The count must be set by now, as it tells how many of a's points to keep, beginning at i0.
    CutParallelLists(*r, a, i0, r->AnzahlWerte);
    result = std::move(r);
}

} // namespace

void AddSpektren(SpekPtr& result, const Spek_Type& a, const Spek_Type& b, double& xFrom, double& xTo,
                 Achsdata achsen)
{
    combineSpektren(TwoOp::Add, result, a, b, xFrom, xTo, achsen);
}

void SubtractSpektren(SpekPtr& result, const Spek_Type& a, const Spek_Type& b, double& xFrom, double& xTo,
                      Achsdata achsen)
{
    // The second spectrum is taken from the first: 0.8 in a and 0.3 in b give 0.5.
    combineSpektren(TwoOp::Subtract, result, a, b, xFrom, xTo, achsen);
}

void MultiplySpektren(SpekPtr& result, const Spek_Type& a, const Spek_Type& b, double& xFrom, double& xTo,
                      Achsdata achsen)
{
    combineSpektren(TwoOp::Multiply, result, a, b, xFrom, xTo, achsen);
}

void DivideSpektren(SpekPtr& result, const Spek_Type& a, const Spek_Type& b, double& xFrom, double& xTo,
                    Achsdata achsen)
{
    combineSpektren(TwoOp::Divide, result, a, b, xFrom, xTo, achsen);
}

} // namespace ardeno
