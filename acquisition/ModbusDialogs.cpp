/*
 * Puts the Modbus server's settings on screen in three parts: an editor for the shared connection,
 * an editor for one server item, and the options page that lists the items and opens both. Each
 * works on copies or on the widgets alone: the editors write back once every entry has passed its
 * check, while the page collects item changes in its own rows and hands them to the measurement's
 * interface in apply(). Number entries go through one parser, which reports a bad entry by an
 * exception that the calling button handler shows as a message. The page must be filled with a
 * measurement before its connection button does anything, and its list and rows must stay in the
 * same order, because a selected line is used directly as a row index.
 */
#include "acquisition/ModbusDialogs.h"

#include "acquisition/Measurement.h"
#include "acquisition/ModBusInterface.h"
#include "core/Edition.h"
#include "core/Errors.h"
#include "core/Prompts.h"
#include "platform/ButtonRow.h"
#include "platform/ModbusServer.h"
#include "platform/SerialPort.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonControls.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <tuple>

namespace ardeno {

using platform::rowButton;
using platform::RadioGroup;
using platform::modbus::ConnectionSettings;
using platform::modbus::ModbusError;

// Reads a whole number from an edit, blanks around it ignored, and throws E when the text is no
// integer or lies outside min to max, both ends included. The exception type is a parameter so
// that each dialog can catch its own kind. With 0 to 65535, "+12" gives 12, while "12a" and
// "70000" throw.
template <class E>
std::int64_t checkedInteger(QLineEdit* edit, std::int64_t min, std::int64_t max)
{
    const std::string text = edit->text().trimmed().toStdString();
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars takes a minus sign but no plus sign, so a leading plus is stepped over here.
    if (!text.empty() && *begin == '+')
        ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // Does not return: it always ends in the throw, so the code after a call to it runs only for
    // good input. The focus moves only to an edit that can take it; one on a hidden tab page or a
    // disabled one is left alone and just the message appears.
    const auto fail = [edit](std::string message) {
        if (edit->isEnabled() && edit->isVisible())
            edit->setFocus();
        throw E(message);
    };
    // Three cases count as no integer: empty text, a number that from_chars rejects or that
    // overflows 64 bits, and characters left over after the digits, where ptr stops short of the
    // end.
    if (text.empty() || ec != std::errc() || ptr != end) {
        fail(ConvertError::notAnInteger(edit->text().toStdString()).what());
    }
    if (value < min || value > max) {
        // The first replacement uses up the first %d, so the second search finds the next one. The
        // text must therefore hold two placeholders, minimum before maximum; a missing one would
        // make replace throw out_of_range.
        std::string m = modbustext::OutOfRange;
        m.replace(m.find("%d"), 2, std::to_string(min));
        m.replace(m.find("%d"), 2, std::to_string(max));
        fail(m);
    }
    return value;
}
// The template's body is in this source file, so other sources can link only to the exception
// types instantiated here. A further type needs its own line.
template std::int64_t checkedInteger<ModbusError>(QLineEdit*, std::int64_t, std::int64_t);
template std::int64_t checkedInteger<Error>(QLineEdit*, std::int64_t, std::int64_t);

namespace {

// The largest value of 32 unsigned bits (2^32 - 1). It bounds the connection numbers so that the
// later cast to uint32_t loses nothing.
constexpr std::int64_t MaxCardinal = 4294967295LL;

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QLabel* label(QWidget* parent, const char* text, const char* name, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

RadioGroup* radios(QWidget* parent, const char* name, const char* caption, const QStringList& items)
{
    return new RadioGroup(name, QString::fromUtf8(caption), items, 1, parent);
}

// Disabled edits are painted in the button-face colour, enabled ones in the window colour.
void enable(QWidget* w, bool on)
{
    w->setEnabled(on);
    // Only edits need the colour change; labels passed in here just get the enabled state. The
    // colours come from the application palette, not the widget's own, so switching back and forth
    // cannot drift.
    if (qobject_cast<QLineEdit*>(w)) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, QApplication::palette().color(on ? QPalette::Base : QPalette::Button));
        w->setPalette(p);
    }
}

void showError(const std::exception& e)
{
    prompts().showError(e.what());
}

} // namespace

// ---- Connection editor ------------------------------------------------------------------

TModbusConnectionEditDia::TModbusConnectionEditDia(platform::modbus::TModbusConnection& connection, QWidget* parent)
    : QDialog(parent), Connection(connection)
{
    // The widgets are built first, then the signals are connected, and last FormShow fills in the
    // current settings, since the handlers touch widgets of both pages.
    setObjectName("ModbusConnectionEditDia");
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    layout->addWidget(PageControl1, 1);

    // Serial page.
    SerialCommTabSheet = new QWidget(PageControl1);
    SerialCommTabSheet->setObjectName("SerialCommTabSheet");
    auto* serial = new QGridLayout(SerialCommTabSheet);
    PortComboBox = new QComboBox(SerialCommTabSheet);
    PortComboBox->setObjectName("PortComboBox");
    // Editable, so that a stored port that is not present at the moment can still be shown, and
    // one that the system does not list can be typed.
    PortComboBox->setEditable(true);
    for (const std::string& port : platform::serialPortNames())
        PortComboBox->addItem(QString::fromStdString(port));
    BaudRateComboBox = new QComboBox(SerialCommTabSheet);
    BaudRateComboBox->setObjectName("BaudRateComboBox");
    // The position in this list is what the settings store as BaudRate, so the order of the texts
    // must not change.
    for (const char* t : platform::modbus::BaudRateTexts)
        BaudRateComboBox->addItem(t);
    CustomBaudRateEdit = edit(SerialCommTabSheet, "CustomBaudRateEdit");
    auto* top = new QFormLayout;
    top->addRow(label(SerialCommTabSheet, "Serial &Port:", "Label1", PortComboBox), PortComboBox);
    auto* baud = new QHBoxLayout;
    baud->addWidget(BaudRateComboBox);
    baud->addWidget(CustomBaudRateEdit);
    top->addRow(label(SerialCommTabSheet, "&Baud Rate [bps]:", "Label2", BaudRateComboBox), baud);
    serial->addLayout(top, 0, 0, 1, 3);
    // The radio groups are stored by position: data bits 1 means 8 bits, parity 2 means Even, flow
    // control 3 means DTR/DSR. Reordering or inserting captions would change the meaning of
    // settings already saved and of the index tests in the handlers below.
    DataBitsRadioGroup = radios(SerialCommTabSheet, "DataBitsRadioGroup", "&Data Bits:", {"7 bits", "8 bits"});
    ParitySchemeRadioGroup =
        radios(SerialCommTabSheet, "ParitySchemeRadioGroup", "P&arity:", {"None", "Odd", "Even"});
    StopBitsRadioGroup = radios(SerialCommTabSheet, "StopBitsRadioGroup", "&Stop Bits:", {"1 bit", "2 bits"});
    FlowControlRadioGroup = radios(SerialCommTabSheet, "FlowControlRadioGroup", "&Flow Control:",
                                   {"None", "RTS Toggle", "RTS/CTS", "DTR/DSR"});
    TransmissionModeRadioGroup =
        radios(SerialCommTabSheet, "TransmissionModeRadioGroup", "&Transmission Mode:", {"RTU", "ASCII"});
    serial->addWidget(DataBitsRadioGroup, 1, 0);
    serial->addWidget(ParitySchemeRadioGroup, 1, 1);
    serial->addWidget(StopBitsRadioGroup, 1, 2);
    serial->addWidget(FlowControlRadioGroup, 2, 0);
    serial->addWidget(TransmissionModeRadioGroup, 2, 1);
    EnabledLinesGroupBox = new QGroupBox("Enabled &Lines:", SerialCommTabSheet);
    EnabledLinesGroupBox->setObjectName("EnabledLinesGroupBox");
    auto* lines = new QVBoxLayout(EnabledLinesGroupBox);
    DTREnabledCheckBox = new QCheckBox("DTR", EnabledLinesGroupBox);
    DTREnabledCheckBox->setObjectName("DTREnabledCheckBox");
    RTSEnabledCheckBox = new QCheckBox("RTS", EnabledLinesGroupBox);
    RTSEnabledCheckBox->setObjectName("RTSEnabledCheckBox");
    lines->addWidget(DTREnabledCheckBox);
    lines->addWidget(RTSEnabledCheckBox);
    serial->addWidget(EnabledLinesGroupBox, 2, 2);
    auto* timing = new QFormLayout;
    RTSHoldDelayEdit = edit(SerialCommTabSheet, "RTSHoldDelayEdit");
    Label9 = label(SerialCommTabSheet, "RTS &Hold Delay [ms]:", "Label9", RTSHoldDelayEdit);
    timing->addRow(Label9, RTSHoldDelayEdit);
    SilentIntervalEdit = edit(SerialCommTabSheet, "SilentIntervalEdit");
    Label3 = label(SerialCommTabSheet, "Silent &Interval:", "Label3", SilentIntervalEdit);
    timing->addRow(Label3, SilentIntervalEdit);
    serial->addLayout(timing, 3, 0, 1, 2);
    EchoCheckBox = new QCheckBox("Echo Query Before Reply", SerialCommTabSheet);
    EchoCheckBox->setObjectName("EchoCheckBox");
    serial->addWidget(EchoCheckBox, 3, 2);
    PageControl1->addTab(SerialCommTabSheet, "Serial Communication");

    // Transaction page.
    TransactionMgmtTabSheet = new QWidget(PageControl1);
    TransactionMgmtTabSheet->setObjectName("TransactionMgmtTabSheet");
    auto* transaction = new QGridLayout(TransactionMgmtTabSheet);
    auto* times = new QFormLayout;
    RefetchDelayEdit = edit(TransactionMgmtTabSheet, "RefetchDelayEdit");
    SendTimeoutEdit = edit(TransactionMgmtTabSheet, "SendTimeoutEdit");
    ReceiveTimeoutEdit = edit(TransactionMgmtTabSheet, "ReceiveTimeoutEdit");
    MaxRetriesEdit = edit(TransactionMgmtTabSheet, "MaxRetriesEdit");
    TurnaroundDelayEdit = edit(TransactionMgmtTabSheet, "TurnaroundDelayEdit");
    Label4 = label(TransactionMgmtTabSheet, "&Refetch Delay [ms]:", "Label4", RefetchDelayEdit);
    Label5 = label(TransactionMgmtTabSheet, "&Send Timeout [ms]:", "Label5", SendTimeoutEdit);
    Label6 = label(TransactionMgmtTabSheet, "R&eceive Timeout [ms]:", "Label6", ReceiveTimeoutEdit);
    Label7 = label(TransactionMgmtTabSheet, "&Maximum Retries:", "Label7", MaxRetriesEdit);
    Label8 = label(TransactionMgmtTabSheet, "T&urnaround Delay [ms]:", "Label8", TurnaroundDelayEdit);
    times->addRow(Label4, RefetchDelayEdit);
    times->addRow(Label5, SendTimeoutEdit);
    times->addRow(Label6, ReceiveTimeoutEdit);
    times->addRow(Label7, MaxRetriesEdit);
    times->addRow(Label8, TurnaroundDelayEdit);
    transaction->addLayout(times, 0, 0, 1, 2);
    ThreadPriorityRadioGroup =
        radios(TransactionMgmtTabSheet, "ThreadPriorityRadioGroup", "&Thread Priority:",
               {"Idle", "Lowest", "Lower", "Normal", "Higher", "Highest", "Time Critical"});
    ConnectionModeRadioGroup = radios(TransactionMgmtTabSheet, "ConnectionModeRadioGroup", "&Connection Mode:",
                                      {"Client", "Server", "Monitor"});
    transaction->addWidget(ThreadPriorityRadioGroup, 1, 0);
    transaction->addWidget(ConnectionModeRadioGroup, 1, 1);
    PageControl1->addTab(TransactionMgmtTabSheet, "Modbus Transaction Management");

    auto* buttons = new QHBoxLayout;
    RTUDefaultsButton = rowButton(this, buttons, "Set &RTU Defaults", "RTUDefaultsButton");
    ASCIIDefaultsButton = rowButton(this, buttons, "Set AS&CII Defaults", "ASCIIDefaultsButton");
    buttons->addStretch(1);
    ApplyButton = rowButton(this, buttons, "Apply", "ApplyButton");
    // Enter in the dialog applies, which checks both pages, whichever one is showing.
    ApplyButton->setDefault(true);
    CancelButton = rowButton(this, buttons, "Close", "CancelButton");
    layout->addLayout(buttons);

    connect(BaudRateComboBox, &QComboBox::currentIndexChanged, this, [this] { BaudRateComboBoxClick(); });
    connect(TransmissionModeRadioGroup, &RadioGroup::itemClicked, this, [this] { TransmissionModeRadioGroupClick(); });
    connect(FlowControlRadioGroup, &RadioGroup::itemClicked, this, [this] { FlowControlRadioGroupClick(); });
    connect(ConnectionModeRadioGroup, &RadioGroup::itemClicked, this, [this] { ConnectionModeRadioGroupClick(); });
    // This signal comes after the tab has already changed, so pageChanging has to turn back before
    // it can check the page being left.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TModbusConnectionEditDia::pageChanging);
    connect(RTUDefaultsButton, &QPushButton::clicked, this, [this] { RTUDefaultsButtonClick(); });
    connect(ASCIIDefaultsButton, &QPushButton::clicked, this, [this] { ASCIIDefaultsButtonClick(); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    PageControl1->setCurrentIndex(0);
    FormShow();
}

// Copies the connection's settings into the widgets and then runs the handlers that derive
// captions, visibility and enabled states from them. Nothing is written to the connection here.
void TModbusConnectionEditDia::FormShow()
{
    const ConnectionSettings& s = Connection.settings;
    // Guards against a stored index that the group does not have, for instance from a damaged
    // settings file: a parity of 7 with three choices shows entry 2, Even. The fallbacks together
    // give 8 data bits, even parity, 1 stop bit, no flow control, RTU, normal priority and client
    // mode.
    const auto pick = [](RadioGroup* g, int value, int fallback) {
        g->setItemIndex(value >= 0 && value < g->itemCount() ? value : fallback);
    };
    PortComboBox->setCurrentText(QString::fromStdString(s.Port));
    {
        // Keeps the index change from running the handler in the middle of loading; it is called
        // once below, when all values are in place.
        const QSignalBlocker block(BaudRateComboBox);
        BaudRateComboBox->setCurrentIndex(s.BaudRate >= 0 && s.BaudRate <= platform::modbus::CustomBaudRateIndex
                                              ? s.BaudRate
                                              : 8);
    }
    CustomBaudRateEdit->setText(QString::number(s.CustomBaudRate));
    pick(DataBitsRadioGroup, s.DataBits, 1);
    pick(ParitySchemeRadioGroup, s.Parity, 2);
    pick(StopBitsRadioGroup, s.StopBits, 0);
    pick(FlowControlRadioGroup, s.FlowControl, 0);
    RTSHoldDelayEdit->setText(QString::number(s.RTSHoldDelay));
    DTREnabledCheckBox->setChecked(s.DTREnabled);
    RTSEnabledCheckBox->setChecked(s.RTSEnabled);
    pick(TransmissionModeRadioGroup, s.TransmissionMode, 0);
    SilentIntervalEdit->setText(QString::number(s.SilentInterval));
    EchoCheckBox->setChecked(s.EchoQueryBeforeReply);
    RefetchDelayEdit->setText(QString::number(s.RefetchDelay));
    SendTimeoutEdit->setText(QString::number(s.SendTimeout));
    ReceiveTimeoutEdit->setText(QString::number(s.ReceiveTimeout));
    MaxRetriesEdit->setText(QString::number(s.MaxRetries));
    TurnaroundDelayEdit->setText(QString::number(s.TurnaroundDelay));
    pick(ThreadPriorityRadioGroup, s.ThreadPriority, 3);
    pick(ConnectionModeRadioGroup, s.ConnectionMode, 0);
    // Called explicitly because the dependent states must match the loaded values even where
    // setting a value changed nothing and so gave no signal.
    BaudRateComboBoxClick();
    FlowControlRadioGroupClick();
    TransmissionModeRadioGroupClick();
    PageControl1Change();
    ConnectionModeRadioGroupClick();
}

// The custom rate has an edit of its own, shown only for the custom entry. The checks go by the
// combo box index, not by this visibility, so a hidden edit with bad text does not block Apply.
void TModbusConnectionEditDia::BaudRateComboBoxClick()
{
    CustomBaudRateEdit->setVisible(BaudRateComboBox->currentIndex() == platform::modbus::CustomBaudRateIndex);
}

// The same number has a different unit in each mode: character times for RTU, milliseconds for
// ASCII. Only the caption changes; the value in the edit is not converted, so 4 stays 4 after a
// switch.
void TModbusConnectionEditDia::TransmissionModeRadioGroupClick()
{
    Label3->setText(QString("Silent &Interval [%1]:")
                        .arg(TransmissionModeRadioGroup->itemIndex() == 1 ? "ms" : "character times"));
}

// Leaves to the user only what the flow control does not drive itself: the hold delay belongs to
// RTS Toggle (1), the DTR line is free except under DTR/DSR (3), and the RTS line is free under
// None (0) and DTR/DSR (3). A disabled box keeps its check mark, and Apply still stores it.
void TModbusConnectionEditDia::FlowControlRadioGroupClick()
{
    const int f = FlowControlRadioGroup->itemIndex();
    enable(Label9, f == 1);
    enable(RTSHoldDelayEdit, f == 1);
    DTREnabledCheckBox->setEnabled(f != 3);
    RTSEnabledCheckBox->setEnabled(f == 0 || f == 3);
}

// A client starts the queries, so the refetch, receive, retry and turnaround entries apply to it
// alone. The send timeout also serves a server, and a monitor (2) has no use for it.
// ApplyButtonClick stores the entries by the same conditions, so the two must be changed together.
void TModbusConnectionEditDia::ConnectionModeRadioGroupClick()
{
    const int mode = ConnectionModeRadioGroup->itemIndex();
    const bool client = mode == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{Label4, RefetchDelayEdit, Label6, ReceiveTimeoutEdit, Label7,
                                                     MaxRetriesEdit, Label8, TurnaroundDelayEdit})
        enable(w, client);
    enable(Label5, mode != 2);
    enable(SendTimeoutEdit, mode != 2);
}

// The two default buttons set values of the serial page only, so they are disabled where their
// effect could not be seen.
void TModbusConnectionEditDia::PageControl1Change()
{
    const bool serial = PageControl1->currentWidget() == SerialCommTabSheet;
    RTUDefaultsButton->setEnabled(serial);
    ASCIIDefaultsButton->setEnabled(serial);
}

// Fills in 8 data bits, even parity, 1 stop bit and a silent interval of 4 character times. Only
// the widgets change; the connection gets the values with Apply. Port, baud rate and flow control
// stay as they are.
void TModbusConnectionEditDia::RTUDefaultsButtonClick()
{
    DataBitsRadioGroup->setItemIndex(1);
    ParitySchemeRadioGroup->setItemIndex(2);
    StopBitsRadioGroup->setItemIndex(0);
    TransmissionModeRadioGroup->setItemIndex(0);
    SilentIntervalEdit->setText("4");
    TransmissionModeRadioGroupClick();
}

void TModbusConnectionEditDia::ASCIIDefaultsButtonClick()
{
    DataBitsRadioGroup->setItemIndex(0);
    ParitySchemeRadioGroup->setItemIndex(2);
    StopBitsRadioGroup->setItemIndex(0);
    TransmissionModeRadioGroup->setItemIndex(1);
    SilentIntervalEdit->setText("1000");
    // The interval of 1000 is meant in milliseconds, so the caption must follow the mode that was
    // just set.
    TransmissionModeRadioGroupClick();
}

// Throws ModbusError at the first bad entry, so at most one message appears per attempt. The
// custom rate counts only while the custom entry is chosen.
void TModbusConnectionEditDia::checkSerialPage()
{
    if (BaudRateComboBox->currentIndex() == platform::modbus::CustomBaudRateIndex)
        checkedInteger<ModbusError>(CustomBaudRateEdit, 0, MaxCardinal);
    EchoCheckBox->setEnabled(ConnectionModeRadioGroup->itemIndex() == 0);
    checkedInteger<ModbusError>(RTSHoldDelayEdit, 0, MaxCardinal);
    checkedInteger<ModbusError>(SilentIntervalEdit, 0, MaxCardinal);
}

// Throws ModbusError like the serial check. Refetch delay, retries and turnaround delay are
// checked for a client only, because Apply reads them only then.
void TModbusConnectionEditDia::checkTransactionPage()
{
    const bool client = ConnectionModeRadioGroup->itemIndex() == 0;
    if (client)
        checkedInteger<ModbusError>(RefetchDelayEdit, 0, MaxCardinal);
    checkedInteger<ModbusError>(SendTimeoutEdit, 0, MaxCardinal);
    checkedInteger<ModbusError>(ReceiveTimeoutEdit, 0, MaxCardinal);
    if (client) {
        // The one entry with a lower limit of 1. The number reader in ApplyButtonClick accepts 0,
        // so this check alone keeps a zero out.
        checkedInteger<ModbusError>(MaxRetriesEdit, 1, MaxCardinal);
        checkedInteger<ModbusError>(TurnaroundDelayEdit, 0, MaxCardinal);
    }
}

// Lets a tab change through only when the page being left is valid. Going from page 0 to 1, the
// signal brings index 1 while shownPage_ is still 0: the tab is set back to 0, the serial page is
// checked, and only then are the tab and shownPage_ set to 1.
void TModbusConnectionEditDia::pageChanging(int index)
{
    if (index == shownPage_)
        return;
    // The page being left is checked as it shows, so that an invalid edit takes the focus;
    // on an error it stays.
    const QSignalBlocker block(PageControl1);
    PageControl1->setCurrentIndex(shownPage_);
    try {
        if (shownPage_ == 0)
            checkSerialPage();
        else
            checkTransactionPage();
    } catch (const ModbusError& e) {
        showError(e);
        return;
    }
    // The signals are still blocked, so this does not call the method again. PageControl1Change
    // has to come after it, as it asks the tab widget which page is current.
    PageControl1->setCurrentIndex(index);
    shownPage_ = index;
    PageControl1Change();
}

// Checks everything, builds a complete new set of settings and only then touches the connection,
// so a bad entry leaves it as it was. Returns false, with the dialog still open, when a check
// fails.
bool TModbusConnectionEditDia::ApplyButtonClick()
{
    try {
        checkSerialPage();
        checkTransactionPage();
    } catch (const ModbusError& e) {
        showError(e);
        return false;
    }
    // Starts from the current settings, so that whatever the chosen mode does not use keeps its
    // old value: a server's Apply leaves the stored retry count alone, and a standard baud rate
    // leaves the custom one.
    ConnectionSettings s = Connection.settings;
    // The edits passed the checks above; they are read by the same parser.
    const auto number = [](QLineEdit* e) {
        return static_cast<std::uint32_t>(checkedInteger<ModbusError>(e, 0, MaxCardinal));
    };
    s.Port = PortComboBox->currentText().trimmed().toStdString();
    s.BaudRate = BaudRateComboBox->currentIndex();
    if (s.BaudRate == platform::modbus::CustomBaudRateIndex)
        s.CustomBaudRate = number(CustomBaudRateEdit);
    s.EchoQueryBeforeReply = EchoCheckBox->isChecked();
    s.DataBits = DataBitsRadioGroup->itemIndex();
    s.Parity = ParitySchemeRadioGroup->itemIndex();
    s.StopBits = StopBitsRadioGroup->itemIndex();
    s.FlowControl = FlowControlRadioGroup->itemIndex();
    s.RTSHoldDelay = number(RTSHoldDelayEdit);
    s.DTREnabled = DTREnabledCheckBox->isChecked();
    s.RTSEnabled = RTSEnabledCheckBox->isChecked();
    s.TransmissionMode = TransmissionModeRadioGroup->itemIndex();
    s.SilentInterval = number(SilentIntervalEdit);
    s.ConnectionMode = ConnectionModeRadioGroup->itemIndex();
    s.ThreadPriority = ThreadPriorityRadioGroup->itemIndex();
    if (s.ConnectionMode == 0) {
        s.RefetchDelay = number(RefetchDelayEdit);
        s.ReceiveTimeout = number(ReceiveTimeoutEdit);
        s.MaxRetries = number(MaxRetriesEdit);
        s.TurnaroundDelay = number(TurnaroundDelayEdit);
    }
    if (s.ConnectionMode != 2)
        s.SendTimeout = number(SendTimeoutEdit);

    // A reference, not a copy: the comparison must be finished before the new settings are
    // assigned, or old and new would be equal and the connection would never restart.
    const ConnectionSettings& old = Connection.settings;
    const bool restart = Connection.Active() &&
                         (s.Port != old.Port || s.FlowControl != old.FlowControl || s.DTREnabled != old.DTREnabled ||
                          s.RTSEnabled != old.RTSEnabled || s.TransmissionMode != old.TransmissionMode ||
                          s.ConnectionMode != old.ConnectionMode);
    // A running connection is closed under its old settings and opened again under the new ones. A
    // closed connection is not opened by Apply.
    if (restart)
        Connection.setActive(false);
    Connection.settings = s;
    if (restart) {
        try {
            // When the port cannot be opened, the error is shown but the new settings stay and the
            // dialog closes as applied.
            Connection.setActive(true);
        } catch (const std::exception& e) {
            showError(e);
        }
    }
    accept();
    return true;
}

// ---- Item editor ------------------------------------------------------------------------

TServerItemEditorForm::TServerItemEditorForm(TServerItem& item, bool isNewItem, QWidget* parent)
    : QDialog(parent), FIsNewItem(isNewItem), FServerItem(item)
{
    // Builds one form for all four kinds and hides what the kind does not use: bit kinds show a
    // check box for the value, registers show value, minimum and maximum.
    setObjectName("ServerItemEditorForm");
    // The mask keeps the kind within 0 to 3, so that the name table is never read beyond its end;
    // a stored kind of 5 is treated as 1.
    const TItemKind kind = static_cast<TItemKind>(item.Kind & 3);
    setWindowTitle(QString(isNewItem ? "New %1" : "Edit %1").arg(ItemKindNames[kind]));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    AddressEdit = edit(this, "AddressEdit");
    AddressEdit->setToolTip("Specifies the address of this item.");
    AddressEdit->setText(QString::number(item.Addr));
    form->addRow(label(this, "Item &Address:", "Label1", AddressEdit), AddressEdit);
    // Address and kind together identify an item, so the address of an existing one is fixed; this
    // also means that editing cannot produce a second item at an occupied address. A read-only
    // edit is still enabled, which is why it gets its grey colour here and not through enable().
    if (!isNewItem) {
        AddressEdit->setReadOnly(true);
        QPalette p = AddressEdit->palette();
        p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
        AddressEdit->setPalette(p);
    }
    ValueCheckBox = new QCheckBox("&Item is ON (the bit is set)", this);
    ValueCheckBox->setObjectName("ValueCheckBox");
    ValueCheckBox->setToolTip("If checked, the value of this item is ON, otherwise it is OFF.");
    form->addRow(ValueCheckBox);
    ValueEdit = edit(this, "ValueEdit");
    ValueEdit->setToolTip("Specifies the item's current value.");
    MinValueEdit = edit(this, "MinValueEdit");
    MinValueEdit->setToolTip("Specifies the minimum value this item can have.");
    MaxValueEdit = edit(this, "MaxValueEdit");
    MaxValueEdit->setToolTip("Specifies the maximum value this item can have.");
    Label2 = label(this, "Item &Value:", "Label2", ValueEdit);
    Label3 = label(this, "&Min Value:", "Label3", MinValueEdit);
    Label4 = label(this, "M&ax Value:", "Label4", MaxValueEdit);
    form->addRow(Label2, ValueEdit);
    form->addRow(Label3, MinValueEdit);
    form->addRow(Label4, MaxValueEdit);
    WriteableCheckBox = new QCheckBox("Item is &Writeable", this);
    WriteableCheckBox->setObjectName("WriteableCheckBox");
    WriteableCheckBox->setToolTip("If checked, the value of this item is allowed to be modified by a remote client.");
    form->addRow(WriteableCheckBox);
    SWFunctionComboBox = new QComboBox(this);
    SWFunctionComboBox->setObjectName("SWFunctionComboBox");
    SWFunctionComboBox->setEditable(true);
    SWFunctionComboBox->lineEdit()->setPlaceholderText("select sw function...");
    form->addRow(label(this, "Software Function", "Label5", SWFunctionComboBox), SWFunctionComboBox);

    if (isBitKind(kind)) {
        ValueCheckBox->setChecked(item.Value != 0);
        for (QWidget* w : std::initializer_list<QWidget*>{Label2, ValueEdit, Label3, MinValueEdit, Label4, MaxValueEdit})
            w->hide();
    } else {
        ValueEdit->setText(QString::number(item.Value));
        MinValueEdit->setText(QString::number(item.MinValue));
        MaxValueEdit->setText(QString::number(item.MaxValue));
        ValueCheckBox->hide();
    }
    // Only coils and holding registers can be written over Modbus, so the choice is not offered
    // for the two input kinds.
    WriteableCheckBox->setVisible(kind == ikCoil || kind == ikHoldingRegister);
    WriteableCheckBox->setChecked(item.Writeable);

    // Only the functions of this kind are listed, without gaps, so an entry's position is the
    // function number minus the first one of the kind. If the first were 10, function 12 would be
    // entry 2. The selection below depends on this.
    for (int f = firstFunctionOf(kind); f <= lastFunctionOf(kind); ++f)
        SWFunctionComboBox->addItem(SWFunctionNames[static_cast<std::size_t>(f)]);
    SWFunctionComboBox->setMaxVisibleItems(SWFunctionComboBox->count());
    // A new item starts with the first function. A stored function outside the kind's range
    // selects nothing; this must be set explicitly, because adding the first entry to an empty
    // combo box makes it current.
    if (isNewItem)
        SWFunctionComboBox->setCurrentIndex(0);
    else if (item.SWFunction >= firstFunctionOf(kind) && item.SWFunction <= lastFunctionOf(kind))
        SWFunctionComboBox->setCurrentIndex(item.SWFunction - firstFunctionOf(kind));
    else
        SWFunctionComboBox->setCurrentIndex(-1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKButton = rowButton(this, buttons, "OK", "OKButton");
    OKButton->setDefault(true);
    Button1 = rowButton(this, buttons, "Cancel", "Button1");
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

// Collects the entries in a copy and assigns it to the caller's item only at the end, so a bad
// entry or Cancel leaves the item untouched.
bool TServerItemEditorForm::OKButtonClick()
{
    const TItemKind kind = static_cast<TItemKind>(FServerItem.Kind & 3);
    TServerItem edited = FServerItem;
    try {
        edited.Addr = static_cast<std::uint16_t>(checkedInteger<Error>(AddressEdit, 0, 65535));
        if (!isBitKind(kind)) {
            // The order matters: the minimum is the lower limit for the maximum, and both are the
            // limits for the value. Minimum 10 with maximum 5 is refused at the maximum, with 10
            // to 65535 named as the allowed range. All results fit 16 bits.
            const auto min = checkedInteger<Error>(MinValueEdit, 0, 65535);
            const auto max = checkedInteger<Error>(MaxValueEdit, min, 65535);
            edited.Value = static_cast<std::uint16_t>(checkedInteger<Error>(ValueEdit, min, max));
            edited.MinValue = static_cast<std::uint16_t>(min);
            edited.MaxValue = static_cast<std::uint16_t>(max);
        }
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    // Bits are stored as exactly 0 or 1; their minimum and maximum keep what the item had, since
    // they are not shown.
    if (isBitKind(kind))
        edited.Value = ValueCheckBox->isChecked() ? 1 : 0;
    if (kind == ikCoil || kind == ikHoldingRegister)
        edited.Writeable = WriteableCheckBox->isChecked();
    // The function of the entry the text names; text that names none keeps the item's.
    const QString chosen = SWFunctionComboBox->currentText().trimmed();
    // The combo box can be typed into, so its text is looked up instead of its index. It must be a
    // known function name and also an entry of this list; upper and lower case do not matter in
    // either test.
    for (int f = 0; f < SWFunctionCount; ++f)
        if (chosen.compare(SWFunctionNames[static_cast<std::size_t>(f)], Qt::CaseInsensitive) == 0 &&
            SWFunctionComboBox->findText(chosen, Qt::MatchFixedString) >= 0)
            edited.SWFunction = static_cast<std::uint8_t>(f);
    FServerItem = edited;
    accept();
    return true;
}

// Runs the item editor modally. True means that the item now holds the accepted entries; false
// means that it is unchanged.
bool EditServerItem(TServerItem& item, bool isNewItem, QWidget* parent)
{
    TServerItemEditorForm form(item, isNewItem, parent);
    return form.exec() == QDialog::Accepted;
}

// ---- ModBus page ------------------------------------------------------------------------

namespace {

// The seven texts of a list line, in the order of the header labels set in ModbusPage. Inputs read
// as Read-Only whatever their Writeable flag says, and a function number beyond the name table
// gives an empty text instead of an access past its end.
QStringList rowTexts(const TServerItem& item)
{
    const TItemKind kind = static_cast<TItemKind>(item.Kind & 3);
    const bool bits = isBitKind(kind);
    const bool readOnly = kind == ikDiscreteInput || kind == ikInputRegister || !item.Writeable;
    return {QString::number(item.Addr),
            ItemKindNames[kind],
            bits ? (item.Value ? "On" : "Off") : QString::number(item.Value),
            bits ? "N/A" : QString::number(item.MinValue),
            bits ? "N/A" : QString::number(item.MaxValue),
            readOnly ? "Read-Only" : "Read/Write",
            item.SWFunction < SWFunctionCount ? SWFunctionNames[item.SWFunction] : ""};
}

} // namespace

ModbusPage::ModbusPage(QWidget* parent) : QWidget(parent)
{
    setObjectName("apModBus");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    aorgActAsModbusServer = new QCheckBox("act as Modbus server (\"slave\")", this);
    aorgActAsModbusServer->setObjectName("aorgActAsModbusServer");
    top->addWidget(aorgActAsModbusServer);
    top->addWidget(label(this, "server ID", "lModbusServerID"));
    aseModbusServerID = new platform::SpinEdit(this);
    aseModbusServerID->setObjectName("aseModbusServerID");
    // The addresses Modbus allows a single server on a serial line; 0 is the broadcast address.
    aseModbusServerID->setRange(1, 247);
    aseModbusServerID->setValue(1);
    top->addWidget(aseModbusServerID);
    ambModBusComSettings = rowButton(this, top, "COM Settings", "ambModBusComSettings");
    top->addStretch(1);
    layout->addLayout(top);

    ServerItemsListView = new QTreeWidget(this);
    ServerItemsListView->setObjectName("ServerItemsListView");
    ServerItemsListView->setRootIsDecorated(false);
    ServerItemsListView->setHeaderLabels({"Addr", "Kind", "Value", "Min", "Max", "Status", "Function"});
    ServerItemsListView->header()->setDefaultSectionSize(60);
    ServerItemsListView->header()->resizeSection(1, 110);
    ServerItemsListView->header()->resizeSection(5, 80);
    ServerItemsListView->header()->setStretchLastSection(true);
    // Lets Enter in the list open the item editor, see eventFilter.
    ServerItemsListView->installEventFilter(this);
    layout->addWidget(ServerItemsListView, 1);

    auto* buttons = new QHBoxLayout;
    AddButton = rowButton(this, buttons, "Add...", "AddButton");
    EditButton = rowButton(this, buttons, "Edit", "EditButton");
    RemoveButton = rowButton(this, buttons, "Remove", "RemoveButton");
    RemoveAllButton = rowButton(this, buttons, "Remove All", "RemoveAllButton");
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto* kinds = new QMenu(this);
    kinds->setObjectName("ServerItemKindMenu");
    // The kind is chosen before the editor opens, because the editor's fields and its function
    // list depend on it. k must be captured by value, as the loop variable is gone when the action
    // runs.
    for (int k = 0; k < 4; ++k) {
        QAction* a = kinds->addAction(ItemKindNames[static_cast<std::size_t>(k)]);
        a->setData(k);
        connect(a, &QAction::triggered, this, [this, k] { AddServerItemClick(static_cast<TItemKind>(k)); });
    }
    connect(AddButton, &QPushButton::clicked, this,
            [this, kinds] { kinds->popup(AddButton->mapToGlobal(QPoint(0, AddButton->height()))); });
    connect(EditButton, &QPushButton::clicked, this, [this] { EditButtonClick(); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { RemoveButtonClick(); });
    connect(RemoveAllButton, &QPushButton::clicked, this, [this] { RemoveAllButtonClick(); });
    connect(ServerItemsListView, &QTreeWidget::itemDoubleClicked, this, [this] { EditButtonClick(); });
    connect(ambModBusComSettings, &QPushButton::clicked, this, [this] { ambModBusComSettingsClick(); });
}

// Covers both the main Enter key and the one on the keypad. Returning true ends the event here, so
// that the key does not travel on to a parent, where it could press a dialog's default button.
bool ModbusPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ServerItemsListView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditButtonClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Loads the page from the measurement, creating its interface if there is none yet, and reads the
// register file anew. The pointer to the measurement is kept for the COM Settings button, so the
// measurement must live as long as the page is used with it.
void ModbusPage::fill(TMeasurement& m)
{
    m_ = &m;
    if (!m.ModBusInterface)
        m.ModBusInterface = std::make_unique<TModBusInterface>();
    TModBusInterface& i = *m.ModBusInterface;
    aorgActAsModbusServer->setChecked(i.Active());
    aseModbusServerID->setValue(i.Address());
    // A register file that cannot be read is reported, and the page goes on with whatever items
    // the interface holds.
    try {
        i.LoadServerItems();
    } catch (const std::exception& e) {
        showError(e);
    }
    // The page edits copies, so the running server keeps answering from the interface's own items
    // until apply().
    rows_.clear();
    for (const auto& item : i.ServerItemsList())
        rows_.push_back(*item);
    UpdateServerItems();
    i.AccessComSettings(&TModBusInterface::LoadComSettings);
}

// Hands the page's state to the interface and saves both files. An interface is created only when
// the server is to be switched on; with none present and the box unchecked there is nothing to do
// and no file is written.
void ModbusPage::apply(TMeasurement& m)
{
    if (aorgActAsModbusServer->isChecked() && !m.ModBusInterface)
        m.ModBusInterface = std::make_unique<TModBusInterface>();
    if (!m.ModBusInterface)
        return;
    TModBusInterface& i = *m.ModBusInterface;
    // A failure to open the port is reported but does not end the method, so the address, the
    // items and the settings are kept even when the server cannot run now.
    try {
        i.setActive(aorgActAsModbusServer->isChecked());
    } catch (const std::exception& e) {
        showError(e);
    }
    i.setAddress(static_cast<int>(aseModbusServerID->value()));
    i.UpdateServerItemsList(rows_);
    // Both files share one error handler: when the register file cannot be saved, the settings
    // file is not written either.
    try {
        i.SaveServerItems();
        i.AccessComSettings(&TModBusInterface::SaveComSettings);
    } catch (const std::exception& e) {
        showError(e);
    }
}

// Orders by kind, then by address: (1, 5), (0, 9), (0, 2) become (0, 2), (0, 9), (1, 5). Rows
// equal in both keep their order, so repeated calls do not shuffle them.
void ModbusPage::sortRows()
{
    std::ranges::stable_sort(rows_, [](const TServerItem& a, const TServerItem& b) {
        return std::tie(a.Kind, a.Addr) < std::tie(b.Kind, b.Addr);
    });
}

// Must follow every change of rows_. It sorts before it rebuilds the list, so that line n shows
// rows_[n]; selectedRow's callers index the rows on that basis. The rebuild drops the selection.
void ModbusPage::UpdateServerItems()
{
    sortRows();
    ServerItemsListView->clear();
    for (const TServerItem& item : rows_)
        ServerItemsListView->addTopLevelItem(new QTreeWidgetItem(rowTexts(item)));
}

// A line can be current, that is hold the keyboard position, without being selected; that counts
// as no selection. The result is -1 then, otherwise an index valid for rows_.
int ModbusPage::selectedRow() const
{
    QTreeWidgetItem* current = ServerItemsListView->currentItem();
    return current && current->isSelected() ? ServerItemsListView->indexOfTopLevelItem(current) : -1;
}

// Opens the editor on a new item and adds it on OK. An item at an address already used by the same
// kind replaces that row; a coil at 5 and a holding register at 5 are separate items and both
// stay.
void ModbusPage::AddServerItemClick(TItemKind kind)
{
    std::unique_ptr<TServerItem> item = NewServerItem(0, kind, 0, 0, 65535, true);
    if (!EditServerItem(*item, true, this))
        return;
    const auto same = std::ranges::find_if(
        rows_, [&](const TServerItem& r) { return r.Addr == item->Addr && r.Kind == item->Kind; });
    if (same != rows_.end())
        *same = *item;
    else
        rows_.push_back(*item);
    UpdateServerItems();
}

void ModbusPage::EditButtonClick()
{
    const int row = selectedRow();
    if (row < 0) {
        QApplication::beep();
        return;
    }
    // The editor works on a copy: the rows may change while it is open.
    TServerItem copy = rows_[static_cast<std::size_t>(row)];
    // Keeps the row as it was, so that it can be found again by its content after the editor
    // closes. An index could by then point to another row. If the row is gone, the edit is
    // dropped.
    const TServerItem before = copy;
    if (!EditServerItem(copy, false, this))
        return;
    const auto same = std::ranges::find(rows_, before);
    if (same != rows_.end())
        *same = copy;
    UpdateServerItems();
}

void ModbusPage::RemoveButtonClick()
{
    const int row = selectedRow();
    if (row < 0) {
        QApplication::beep();
        return;
    }
    if (!prompts().askYesNo(modbustext::RemoveSelected, false))
        return;
    // The list line and the row share their index because the list was built from the sorted rows.
    rows_.erase(rows_.begin() + row);
    UpdateServerItems();
}

// Empties the page's rows only; the interface and the register file keep their items until
// apply(). An empty list just beeps and asks nothing.
void ModbusPage::RemoveAllButtonClick()
{
    if (rows_.empty()) {
        QApplication::beep();
        return;
    }
    if (!prompts().askYesNo(modbustext::RemoveAll, false))
        return;
    rows_.clear();
    UpdateServerItems();
}

// Does nothing before fill() has given the page a measurement. Unlike the item rows, what is
// applied in this editor reaches the shared connection at once; this page writes it to the
// settings file in apply().
void ModbusPage::ambModBusComSettingsClick()
{
    if (m_ && m_->ModBusInterface)
        m_->ModBusInterface->EditConnection(this);
}

} // namespace ardeno
