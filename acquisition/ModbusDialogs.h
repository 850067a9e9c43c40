#pragma once
// The dialogs of the Modbus server: the connection editor (serial line and transaction
// settings of the shared connection), the server-item editor, and the ModBus page of the
// acquisition settings dialog with its item list.

#include "acquisition/ServerItem.h"

#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace ardeno {

class TMeasurement;

namespace platform {
class RadioGroup;
class SpinEdit;
namespace modbus {
class TModbusConnection;
}
} // namespace platform

namespace modbustext {
inline constexpr const char* OutOfRange = "Value must be between %d and %d";
inline constexpr const char* RemoveSelected = "Remove selected entry from the item map?";
inline constexpr const char* RemoveAll = "Remove all entries from the item map?";
} // namespace modbustext

// The integer of an edit within min..max. A text that is no integer (ConvertError's message)
// or a value outside the range throws the exception type E; the edit takes the focus first.
template <class E>
std::int64_t checkedInteger(QLineEdit* edit, std::int64_t min, std::int64_t max);

class TModbusConnectionEditDia : public QDialog {
    Q_OBJECT
public:
    TModbusConnectionEditDia(platform::modbus::TModbusConnection& connection, QWidget* parent = nullptr);

    platform::modbus::TModbusConnection& Connection;

    QTabWidget* PageControl1 = nullptr;
    QWidget* SerialCommTabSheet = nullptr;
    QWidget* TransactionMgmtTabSheet = nullptr;
    QComboBox* PortComboBox = nullptr;
    QComboBox* BaudRateComboBox = nullptr;
    QLineEdit* CustomBaudRateEdit = nullptr;
    platform::RadioGroup* DataBitsRadioGroup = nullptr;
    platform::RadioGroup* ParitySchemeRadioGroup = nullptr;
    platform::RadioGroup* StopBitsRadioGroup = nullptr;
    platform::RadioGroup* FlowControlRadioGroup = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* RTSHoldDelayEdit = nullptr;
    QGroupBox* EnabledLinesGroupBox = nullptr;
    QCheckBox* DTREnabledCheckBox = nullptr;
    QCheckBox* RTSEnabledCheckBox = nullptr;
    platform::RadioGroup* TransmissionModeRadioGroup = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* SilentIntervalEdit = nullptr;
    QCheckBox* EchoCheckBox = nullptr;
    QLabel *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
    QLineEdit* RefetchDelayEdit = nullptr;
    QLineEdit* SendTimeoutEdit = nullptr;
    QLineEdit* ReceiveTimeoutEdit = nullptr;
    QLineEdit* MaxRetriesEdit = nullptr;
    QLineEdit* TurnaroundDelayEdit = nullptr;
    platform::RadioGroup* ThreadPriorityRadioGroup = nullptr;
    platform::RadioGroup* ConnectionModeRadioGroup = nullptr;
    QPushButton* RTUDefaultsButton = nullptr;
    QPushButton* ASCIIDefaultsButton = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // The controls from the connection, then the dependent states.
    void FormShow();
    void BaudRateComboBoxClick();
    void TransmissionModeRadioGroupClick();
    void FlowControlRadioGroupClick();
    void ConnectionModeRadioGroupClick();
    void PageControl1Change();
    void RTUDefaultsButtonClick();
    void ASCIIDefaultsButtonClick();
    // Checks both pages and writes the settings; an invalid edit is shown and nothing is
    // written. True when the dialog closed.
    bool ApplyButtonClick();

private:
    void checkSerialPage();
    void checkTransactionPage();
    void pageChanging(int index);
    int shownPage_ = 0;
};

class TServerItemEditorForm : public QDialog {
    Q_OBJECT
public:
    TServerItemEditorForm(TServerItem& item, bool isNewItem, QWidget* parent = nullptr);

    bool FIsNewItem;
    TServerItem& FServerItem;

    QLineEdit* AddressEdit = nullptr;
    QCheckBox* ValueCheckBox = nullptr;
    QLabel *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    QLineEdit* ValueEdit = nullptr;
    QLineEdit* MinValueEdit = nullptr;
    QLineEdit* MaxValueEdit = nullptr;
    QCheckBox* WriteableCheckBox = nullptr;
    QComboBox* SWFunctionComboBox = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* Button1 = nullptr;

    // Checks the edits and, when they pass, writes the record and closes with OK; an
    // invalid edit is shown and the record stays unchanged.
    bool OKButtonClick();
};

// The item editor, modal; true when confirmed (the record was updated).
bool EditServerItem(TServerItem& item, bool isNewItem, QWidget* parent);

// The ModBus page of the acquisition settings dialog: the server switch, its address, the
// connection settings and the item map as rows, each holding its own copy of the record.
class ModbusPage : public QWidget {
    Q_OBJECT
public:
    explicit ModbusPage(QWidget* parent = nullptr);

    QCheckBox* aorgActAsModbusServer = nullptr;
    platform::SpinEdit* aseModbusServerID = nullptr;
    QPushButton* ambModBusComSettings = nullptr;
    QTreeWidget* ServerItemsListView = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* EditButton = nullptr;
    QPushButton* RemoveButton = nullptr;
    QPushButton* RemoveAllButton = nullptr;

    // From the measurement's interface (created when missing): the switch, the address,
    // the register file and the settings file.
    void fill(TMeasurement& m);
    // Into the interface: active state, address, items; then both files are written.
    void apply(TMeasurement& m);

    const std::vector<TServerItem>& rows() const { return rows_; }
    // A new item of the kind through the item editor.
    void AddServerItemClick(TItemKind kind);
    void EditButtonClick();
    void RemoveButtonClick();
    void RemoveAllButtonClick();
    void ambModBusComSettingsClick();

protected:
    // Enter on a selected row edits it (the key is consumed).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateServerItems();
    void sortRows();
    int selectedRow() const;
    std::vector<TServerItem> rows_;
    TMeasurement* m_ = nullptr;
};

} // namespace ardeno
