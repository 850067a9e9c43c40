#pragma once
// "extract data from spectra series": one row per spectrum of the view and one column per
// ticked property - stored header values and values measured over the x range of the two
// lines (or each spectrum's whole range). The table copies to the clipboard as text.

#include "view/RangeDialogs.h"

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <map>
#include <optional>
#include <string>

class QCheckBox;

namespace ardeno {

namespace extracttext {
inline constexpr const char* Caption = "extract data from spectra series";
inline constexpr const char* ValueAt = "value at:";
inline constexpr const char* UseRange = "use spectral range:";
} // namespace extracttext

// The unit text of a measured y value for a display y type and a record's own y type.
std::string extractYUnitText(int displayY, int ownY);

// The properties the dialog and the sequence's Extract Data step extract, by caption. A
// stored property as text in the record's own units ("legend text" ... "z position"); empty
// for another caption.
std::string extractStoredText(const std::string& caption, const Spek_Type& s);
// A property measured over lo..hi in the display units of a ("peak position", "peak FWHM",
// "minimum value", "maximum value", "average", "std. dev.", "area under curve", "center of
// gravity"): the main peak is the lowest in the transmittance displays, else the highest;
// with individualBaseline the area and centre are taken above the straight line between the
// range ends. nullopt for a peak property without a peak, and for another caption.
std::optional<double> extractMeasuredValue(const std::string& caption, const Spek_Type& s, const Achsdata& a,
                                           double lo, double hi, bool individualBaseline);

class TExtractDataDia : public TRangeDialog {
    Q_OBJECT
public:
    explicit TExtractDataDia(TFrameSpectra& view, QWidget* parent = nullptr);
    ~TExtractDataDia() override;

    // The check box of a property by its caption.
    QCheckBox* property(const std::string& caption) const;
    QCheckBox* aocbUseRange = nullptr;
    QDoubleSpinBox* aeValueAt = nullptr;

    void FillPropertyColumn(const std::string& caption, bool show);
    void RemovePropertyColumn(const std::string& caption);
    void RefreshAllColumns();
    std::string resultsText() const override;

protected:
    void CalcResultTable() override { RefreshAllColumns(); }
    void setUpTable() override;
    void selectionChanged() override;
    void rangeToolsUpdated() override;
    void closing() override;
    void styled() override;

private:
    int columnOf(const std::string& caption) const;
    std::string cell(int row, int column) const;
    std::map<std::string, QCheckBox*> boxes_;
};

} // namespace ardeno
