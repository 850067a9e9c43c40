#include "core/Arithmetic.h"

#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Utils.h"

#include <algorithm>
#include <string>

namespace ardeno {

void SpekConstOperation(SpekPtr& result, const Spek_Type& source, std::string_view opText, Achsdata achsen,
                        std::string_view axis, bool keepLegend, int op, double constant)
{
    if (axis == "Y") {
        SpekPtr r = CopySpek(source, false);
        if (!keepLegend)
            r->Text1 = source.Text1 + " " + std::string(opText) + " " + formatG(constant, 5);
        const int n = static_cast<int>(source.OrdinatenWerte.size());
        r->OrdinatenWerte.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            double y = GetYWert(source, i, achsen);
            switch (op) {
            case constop::Add: y += constant; break;
            case constop::Subtract: y -= constant; break;
            case constop::Multiply: y *= constant; break;
            case constop::Divide: y = SafeDiv(y, constant); break;
            default: break;
            }
            r->OrdinatenWerte.push_back(StoreYWert(*r, achsen, y));
        }
        r->PixelWerte = source.PixelWerte;
        r->WlWerte = source.WlWerte;
        r->AnzahlWerte = n;
        result = std::move(r);
        return;
    }

    SpekPtr r = CopySpek(source, true);
    if (!keepLegend)
        r->Text1 = source.Text1 + std::string(arithtext::XAxis) + std::string(opText) + " " + FloatToStr(constant);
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

void CommonXRange(const Spek_Type& a, const Spek_Type& b, double& xLow, double& xHigh, Achsdata achsen)
{
    const int lastA = static_cast<int>(a.OrdinatenWerte.size()) - 1;
    const int lastB = static_cast<int>(b.OrdinatenWerte.size()) - 1;
    double lowA = GetXWert(a, 0, achsen), highA = GetXWert(a, lastA, achsen);
    double lowB = GetXWert(b, 0, achsen), highB = GetXWert(b, lastB, achsen);
    OrderPairDouble(lowA, highA);
    OrderPairDouble(lowB, highB);

    // Index direction of rising display x: wavelength and pixel displays run with the
    // index, the reciprocal units against it.
    const int m = (achsen.XTyp == xunit::Nanometer || achsen.XTyp == xunit::Micrometer || achsen.XTyp == xunit::Pixel)
                      ? 1
                      : -1;

    if (lowA > lowB)
        xLow = b.dX <= a.dX ? lowA : GetXWert(b, IndexOfX(b, achsen, lowA) + m, achsen);
    else
        xLow = b.dX >= a.dX ? lowB : GetXWert(a, IndexOfX(a, achsen, lowB) + m, achsen);

    if (highA > highB)
        xHigh = a.dX <= b.dX ? highB : GetXWert(a, IndexOfX(a, achsen, highB) - m, achsen);
    else
        xHigh = a.dX >= b.dX ? highA : GetXWert(b, IndexOfX(b, achsen, highA) - m, achsen);
}

void CutParallelLists(Spek_Type& result, const Spek_Type& source, int first, int count)
{
    const std::size_t from = static_cast<std::size_t>(std::max(first, 0));
    const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
    const int t = source.xtransformtype;
    const bool needsPixel = t == xtransform::PixelToWavelength || t == xtransform::PixelToWavelengthToRaman ||
                            t == xtransform::PixelToRaman;
    const bool needsWl = t == xtransform::PixelToWavelengthToRaman || t == xtransform::WavelengthToRaman;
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
        result.xtransformtype = xtransform::None;
    }

    result.Peaks.clear();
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

    int i0 = IndexOfX(a, achsen, xFrom), i1 = IndexOfX(a, achsen, xTo);
    OrderPairInt(i0, i1);
    r->OrdinatenWerte.reserve(static_cast<std::size_t>(i1 - i0 + 1));
    for (int i = i0; i <= i1; ++i) {
        const double x = GetXWert(a, i, achsen);
        const double ya = YWertAtX(a, achsen, x);
        const double yb = YWertAtX(b, achsen, x);
        double y = 0;
        switch (op) {
        case TwoOp::Add: y = ya + yb; break;
        case TwoOp::Subtract: y = ya - yb; break;
        case TwoOp::Multiply: y = ya * yb; break;
        case TwoOp::Divide: y = yb != 0 ? ya / yb : ya; break;
        }
        r->OrdinatenWerte.push_back(StoreYWert(*r, achsen, y));
    }
    r->AnzahlWerte = static_cast<std::int32_t>(r->OrdinatenWerte.size());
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
