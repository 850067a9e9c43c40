#pragma once
// Interpolation onto a new equidistant x grid in a chosen x unit, with the y axis type
// re-assigned. The current axis types and range of the chosen spectrum are shown beside the
// new values, which come from that spectrum or from the default values of the options.

#include "processing/OperationDialog.h"

#include <string>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace ardeno {

namespace resampletext {
// The items of the new-type lists, by index, and their axis codes.
extern const char* const XItems[8];
extern const int XCodes[8];
extern const char* const YItems[13];
extern const int YCodes[13];
// The name of an x or y axis code as the current-value labels show it ("" when unknown).
std::string xTypeName(int code);
std::string yTypeName(int code);
// The list index of an axis code (y code 14 shows as counts per second), -1 when none.
int xItemOf(int code);
int yItemOf(int code);
} // namespace resampletext

// The display y type that follows a spectrum of y code `code` after resampling (the
// current one when no rule applies), and the display x type of x code `code`.
int displayYTypeFor(int code, int current);
int displayXTypeFor(int code);

class TResampleDia : public TOperationDialog {
    Q_OBJECT
public:
    TResampleDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);

    QLabel *lxaxis = nullptr, *lyaxis = nullptr, *lstart = nullptr, *lend = nullptr, *lstepwidth = nullptr;
    QComboBox* acbNewXAxis = nullptr;
    QComboBox* acbNewYAxis = nullptr;
    QDoubleSpinBox *aeNewStart = nullptr, *aeNewEnd = nullptr, *aeNewStepwidth = nullptr;
    QCheckBox* aocbDefaultValues = nullptr;

    void ShowCurrentAxes();
    void ShowNewAxes();
    void UpdateNewRange();

protected:
    void readSettings() override;
    void writeSettings() override;
    std::string undoText() const override { return "resample"; }
    void selectionChanged() override;
    SpekPtr compute(const Spek_Type& source, const Achsdata& achsen) override;
    void applyOnClose() override;

private:
    const Spek_Type* current() const;
    void setSuffix(int xCode);
    // The y item was preselected for a spectrum of y code 14 and not changed by the user.
    bool keepY14_ = false;
};

} // namespace ardeno
