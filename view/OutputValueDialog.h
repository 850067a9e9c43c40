#pragma once
// The output value dialog ("create output value"): the spectrum parameter and its x range or
// position, the mapping of spectrum values onto the output range, the output device with its
// channel and voltage range, and the resulting spectrum and output values. Every change is
// computed and sent to the board at once.

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QTabWidget;

namespace ardeno {

class TFrameSpectra;

class TOutputValueDia : public QDialog {
    Q_OBJECT
public:
    // view: the spectra view whose selected spectrum gives the value (the acquisition view's
    // embedded one on an acquisition page).
    TOutputValueDia(TFrameSpectra& view, QWidget* parent = nullptr);

    // True while the controls are filled on activation: the change handlers then store their
    // values without computing or sending.
    bool Starting = false;

    void FormActivate();
    void CalcValues();
    void SetRangeFromList();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ae_Change(QDoubleSpinBox* edit, double value);
    void aocbSpectra_ListChange(int index);
    void aocb_ParmTypeChange(int index);
    void aocbOutputDeviceChange(int index);
    void selectRangeCode();
    void setMappingSuffix();
    void send();
    double xMin() const;
    double xMax() const;
    double yMin() const;
    double yMax() const;
    QString xSuffix() const;

    TFrameSpectra& view_;
    QComboBox* aocbSpectra_List;
    QTabWidget* AdvOfficePager11;
    QComboBox* aocb_ParmType;
    QDoubleSpinBox* ae_position;
    QDoubleSpinBox* ae_range1;
    QDoubleSpinBox* ae_range2;
    QDoubleSpinBox* aeMapping_In1;
    QDoubleSpinBox* aeMapping_In2;
    QLabel* lParamValue;
    QLabel* lOutputValue;
    QComboBox* aocbOutputDevice;
    QGroupBox* apMeasComp;
    QLabel* lDeviceName;
    QComboBox* aocb_MC_channel;
    QComboBox* aocb_MC_OutputRange;
};

// The parameter list (index → kind code) and the voltage ranges (index → code, low, high).
int outputParameterKind(int index);
struct OutputRange {
    const char* text;
    int code;
    double low, high;
};
const OutputRange* outputRanges(int& count);

// Sends the output value of spek (with the view's display axes) while the output is on.
struct Achsdata;
struct Spek_Type;
void SendOutputValue(const Spek_Type& spek, const Achsdata& achsen);

inline constexpr const char* NoOutputBoardText = "No connection established, device not found";

} // namespace ardeno
