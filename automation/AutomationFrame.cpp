/*
 * Lets the user build, edit, load and save a sequence of processing steps: a step list on the
 * left, one parameter page for each step type on the right and a plot below it. The caption ties
 * everything together, as it is looked up in the step tables to find a step's panel and stored
 * fields. The values themselves live in the controls of the panels and not in the list items.
 * Item_Index is the current row, shared by the list handlers, the picker and the loader. The
 * constructor builds and connects the widgets, and InitialConfigure must follow to create the plot
 * view and fill the panels.
 */
#include "automation/AutomationFrame.h"

#include "automation/AutomationHost.h"
#include "automation/StepCatalogue.h"
#include "automation/StepPanels.h"

#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/MultiFit.h"
#include "core/OperationSettings.h"
#include "core/Gauss.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Text.h"
#include "core/Utils.h"
#include "formats/OpenPipeline.h"
#include "platform/FileDialogFilter.h"
#include "platform/Platform.h"
#include "view/PeakLabels.h"
#include "view/SpectraFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ardeno {

using automationui::NumberEdit;
using automationui::RadioGroupBox;
using automationui::StepPicker;

namespace {

// Each list item carries two numbers beside its text: the catalogue node picked for it (0 for a
// new step) and its image index, which could not be read back from the icon.
constexpr int TagRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;

QString qs(const char* s)
{
    return QString::fromUtf8(s);
}

// Pictures of the step types by their image index.
QIcon stepIcon(int image)
{
    // An index without a case keeps this name. Where the icon theme lacks a name, fromTheme gives
    // an empty icon and the step shows its text only.
    const char* name = "system-run";
    switch (image) {
    case 47: name = "document-open"; break;
    case 34: name = "view-list-details"; break;
    case 130: name = "view-visible"; break;
    case 45:
    case 49: name = "document-save"; break;
    case 46:
    case 55: name = "image-x-generic"; break;
    case 98:
    case 80: name = "office-chart-line"; break;
    case NewStepImage: name = "list-add"; break;
    default: break;
    }
    return QIcon::fromTheme(QString::fromLatin1(name));
}

// Whether a widget takes typed input (the main window's keys must not act on it).
bool takesTypedInput(const QWidget* w)
{
    // A null widget gives false, because qobject_cast passes null through; focusChanged relies on
    // that when no widget has the focus. A combo box counts only while its text can be edited.
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || (qobject_cast<const QComboBox*>(w) && static_cast<const QComboBox*>(w)->isEditable());
}

std::string fileNameOnly(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

} // namespace

// The order matters: buildPanels has to run before connectHandlers, which finds the controls by
// object name and leaves unconnected what it does not find. The plot area stays an empty container
// until InitialConfigure puts the view into it.
TFrameAutomation::TFrameAutomation(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName("AutomationSplitter");
    outer->addWidget(split);

    // Left: the step list with its toolbar and the picker.
    auto* sequenceBox = new QGroupBox("Sequence of processing steps", split);
    apAutomationSequence = sequenceBox;
    apAutomationSequence->setObjectName("apAutomationSequence");
    auto* left = new QVBoxLayout(sequenceBox);
    auto* tools = new QHBoxLayout;
    // Each pair holds the address of a member and the object name, so the loop creates the button
    // straight into the member.
    for (auto [slot, name] : {std::pair{&AdvGlowButton6, "AdvGlowButton6"}, std::pair{&AdvGlowButton1, "AdvGlowButton1"},
                              std::pair{&AdvGlowButton2, "AdvGlowButton2"}, std::pair{&AdvGlowButton3, "AdvGlowButton3"}}) {
        *slot = new QToolButton(sequenceBox);
        (*slot)->setObjectName(name);
        tools->addWidget(*slot);
    }
    tools->addStretch(1);
    left->addLayout(tools);
    atcbAutomationSteps = new StepPicker(sequenceBox);
    left->addWidget(atcbAutomationSteps);
    avplAutomationSteps = new QListWidget(sequenceBox);
    avplAutomationSteps->setObjectName("avplAutomationSteps");
    avplAutomationSteps->setIconSize(QSize(32, 32));
    // Steps are reordered by dragging within the list; the rowsMoved handler below then brings
    // Item_Index up to date.
    avplAutomationSteps->setDragDropMode(QAbstractItemView::InternalMove);
    avplAutomationSteps->setDefaultDropAction(Qt::MoveAction);
    avplAutomationSteps->setSelectionMode(QAbstractItemView::SingleSelection);
    left->addWidget(avplAutomationSteps, 1);

    // Right: the parameters above, the plot below.
    auto* right = new QSplitter(Qt::Vertical, split);
    auto* parametersBox = new QGroupBox("Processing step parameters / Processing Protocol", right);
    parametersBox->setObjectName("apAutomationParametersBox");
    auto* parametersLayout = new QVBoxLayout(parametersBox);
    apAutomationParameters = new QStackedWidget(parametersBox);
    apAutomationParameters->setObjectName("apAutomationParameters");
    parametersLayout->addWidget(apAutomationParameters);
    // The empty page and the run page sit in the stack directly, while the step panels are wrapped
    // in scroll areas. shownPanel and bringToFront allow for both.
    apAut_EmptyPanel = new QWidget(apAutomationParameters);
    apAut_EmptyPanel->setObjectName("apAut_EmptyPanel");
    apAutomationParameters->addWidget(apAut_EmptyPanel);
    apAut_RunPanel = new QWidget(apAutomationParameters);
    apAut_RunPanel->setObjectName("apAut_RunPanel");
    auto* run = new QVBoxLayout(apAut_RunPanel);
    ampbRunSequence = new QProgressBar(apAut_RunPanel);
    ampbRunSequence->setObjectName("ampbRunSequence");
    mRunProtocoll = new QPlainTextEdit(apAut_RunPanel);
    mRunProtocoll->setObjectName("mRunProtocoll");
    mRunProtocoll->setReadOnly(true);
    mRunProtocoll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    run->addWidget(ampbRunSequence);
    run->addWidget(mRunProtocoll, 1);
    apAutomationParameters->addWidget(apAut_RunPanel);
    apAutomationPlot = new QWidget(right);
    apAutomationPlot->setObjectName("apAutomationPlot");
    // Extra width goes to the parameters and the plot, while the step list keeps its size when the
    // window grows.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 900});
    right->setSizes({340, 420});

    buildPanels();
    apAutomationParameters->setCurrentWidget(apAut_EmptyPanel);

    // Row -1 comes when the list has no current item and must not reach Item_Index. The methods
    // that edit the list block this signal, since they set Item_Index themselves.
    connect(avplAutomationSteps, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0)
            return;
        Item_Index = row;
        ShowStepPanel(Item_Index);
    });
    connect(avplAutomationSteps->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        // A dragged step: the current step is where it was dropped.
        Item_Index = avplAutomationSteps->currentRow();
    });
    connect(atcbAutomationSteps, &StepPicker::picked, this, [this](int node) { atcbAutomationStepsDropUp(node); });
    // This signal reports focus changes in the whole application, so the handler has to sort out
    // which ones touch the parameters.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { focusChanged(old, now); });
    connectHandlers();
}

TFrameAutomation::~TFrameAutomation() = default;

// Makes one scrollable page for each table entry that has a panel. A page belongs to a step type
// and not to a step, so two steps of one type show the same controls.
void TFrameAutomation::buildPanels()
{
    for (const StepFields& f : stepFieldTable()) {
        if (!f.panel)
            continue;
        auto* scroll = new QScrollArea(apAutomationParameters);
        scroll->setObjectName(qs(f.panel) + "Scroll");
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(buildStepPanel(f, scroll));
        apAutomationParameters->addWidget(scroll);
    }
}

QWidget* TFrameAutomation::panel(const char* name) const
{
    // The search goes through all levels, so it finds a panel inside its scroll area. A null name
    // stands for a step without a panel and gives null.
    return name ? apAutomationParameters->findChild<QWidget*>(qs(name)) : nullptr;
}

// Unwraps the scroll area, so that the caller gets the step's own panel; the empty page and the
// run page are returned as they are.
QWidget* TFrameAutomation::shownPanel() const
{
    QWidget* w = apAutomationParameters->currentWidget();
    if (auto* scroll = qobject_cast<QScrollArea*>(w))
        return scroll->widget();
    return w;
}

namespace {

// Brings a panel (or its scroll area) to the front.
void bringToFront(QStackedWidget& stack, QWidget* panel)
{
    if (!panel)
        return;
    // The stack accepts only its direct pages, but a step panel lies deeper: the climb goes from
    // the panel over the viewport to the scroll area, whose parent is the stack. A widget from
    // outside the stack ends the climb at null and changes nothing.
    QWidget* page = panel;
    while (page && page->parentWidget() != &stack)
        page = page->parentWidget();
    if (page)
        stack.setCurrentWidget(page);
}

// Gives null for a null root, an unknown name or a widget of another class, so callers test the
// result before they use it.
template <class W>
W* child(const QWidget* root, const char* name)
{
    return root ? root->findChild<W*>(qs(name)) : nullptr;
}

} // namespace

// An unknown control gives a default value. Callers that unpack the result with std::get need the
// name in the table and the matching type, as std::get throws for another alternative.
FieldValue TFrameAutomation::controlValue(std::string_view control) const
{
    const ControlSpec* c = controlSpec(control);
    if (!c)
        return {};
    return readControl(*apAutomationParameters, *c);
}

void TFrameAutomation::setControlValue(std::string_view control, const FieldValue& value)
{
    if (const ControlSpec* c = controlSpec(control))
        writeControl(*apAutomationParameters, *c, value);
}

// ---- set-up --------------------------------------------------------------------------

void TFrameAutomation::InitialConfigure(int pageNumber)
{
    // To be called once for each frame: Qt refuses a second layout on the same widget, and
    // plotFrame would be replaced by another view.
    auto* layout = new QVBoxLayout(apAutomationPlot);
    layout->setContentsMargins(0, 0, 0, 0);
    plotFrame = new TFrameSpectra(apAutomationPlot);
    // The object name of this frame must be set before the call, because it selects the name of
    // the view. For an ordinary page, page number 3 gives "FrameSequenceSpectra3".
    plotFrame->setObjectName(objectName() == "MakroButtonFrameAutomation"
                                 ? QString("MakroButtonFrameSequenceSpectra")
                                 : "FrameSequenceSpectra" + QString::number(pageNumber));
    layout->addWidget(plotFrame);
    plotFrame->Spektren.clear();
    plotFrame->InitialConfigure();
    plotFrame->AdaptStyle();

    // -1 means that there is no current step; the first added step then goes to row -1 + 1 = 0.
    Item_Index = -1;
    LiveProcessing = false;
    configurePanels();
    apAutomationParameters->setCurrentWidget(apAut_EmptyPanel);
}

// Fills the controls from the options and settings, then the lists that depend on files, and
// derives the enabled and visible states at the end. A new control whose state hangs on another
// one needs its value written before that last part.
void TFrameAutomation::configurePanels()
{
    // Start values in catalogue order, then what depends on files and the edition.
    for (const StepNode& n : stepCatalogue()) {
        const StepFields* f = n.method ? stepFields(n.method) : nullptr;
        if (!f || !f->panel)
            continue;
        // Controls of kind None hold no value. The pure-component file is left out here because it
        // takes loading a file, which is done further down.
        for (const ControlSpec& c : f->controls)
            if (fieldKindOf(c.kind) != FieldKind::None && c.kind != ControlKind::PureComponentsFile)
                writeControl(*apAutomationParameters, c, startValue(c));
    }

    // The solvent band table: one solvent per line, its name before the first ";".
    RamanSolvents.clear();
    if (auto* solvents = child<QComboBox>(apAutomationParameters, "aocb_RamanSolvents")) {
        solvents->clear();
        const QString table = platform::resourcePath("RamanBands.csv");
        // A missing table leaves the solvent list empty without a message; a failed read is shown
        // to the user and the set-up goes on.
        if (QFileInfo::exists(table)) {
            try {
                for (const std::string& line : LoadTextFileLines(table.toStdString())) {
                    // The whole line is kept here and only its name goes into the combo box. Both
                    // grow together, so a row of the box is also the index of its line. A line
                    // "A;1;2" shows as "A", and one without ";" shows in full.
                    RamanSolvents << QString::fromStdString(line);
                    solvents->addItem(QString::fromStdString(line.substr(0, line.find(';'))));
                }
            } catch (const Error& e) {
                ShowMessage(e.what());
            }
        }
        // A stored solvent that is not in the table gives index -1, which leaves the box without a
        // selection.
        solvents->setCurrentIndex(solvents->findText(QString::fromStdString(options().RemoveScatterSettings.solvent)));
    }

    // The peak-label lists replace the three built-in types where there are any.
    if (auto* labels = child<QComboBox>(apAutomationParameters, "aocb_LabelType")) {
        const std::vector<std::string> names = customLabelNames();
        const bool any = !names.empty();
        if (any) {
            labels->clear();
            for (const std::string& name : names)
                labels->addItem(QString::fromStdString(name));
        }
        // Without lists of the user's the built-in types stay visible, but neither the box nor the
        // text label option can be used.
        labels->setEnabled(any);
        if (auto* box = child<QCheckBox>(apAutomationParameters, "aocbTextLabels"))
            box->setEnabled(any);
        // The stored type may lie beyond the present list, for instance after the number of lists
        // has changed; the selection then stays as it is.
        const int type = peakFindSettings().LabelType;
        if (type >= 0 && type < labels->count())
            labels->setCurrentIndex(type);
    }

    // The pure-component spectra of the stored file.
    const std::string pure = mixAnalysis().PureComponents;
    if (!pure.empty() && fileExists(pure)) {
        LoadPureComponents(pure);
        if (auto* l = child<QLabel>(apAutomationParameters, "lPureComponentsFilename"))
            l->setText("filename: \n" + QString::fromStdString(fileNameOnly(pure)));
    }

    // The export types carry the edition's name.
    if (auto* types = child<QComboBox>(apAutomationParameters, "SaveType")) {
        // Stays null for the other editions, and the loop below then does not run, so the item
        // texts keep the name they were built with.
        const char* word = nullptr;
        switch (coreSettings().EditionVariant) {
        case edition::Pyxo: word = "Pyxo"; break;
        case edition::Strovane: word = "Strovane"; break;
        case edition::Kwp: word = "KWP"; break;
        case edition::Tamsorin: word = "Tamsorin"; break;
        default: break;
        }
        for (int i = 0; word && i < types->count(); ++i) {
            QString t = types->itemText(i).replace("Korvane", QString::fromLatin1(word));
            // This edition also has its own file extension, so the pattern in the item text
            // changes along with the name.
            if (coreSettings().EditionVariant == edition::Tamsorin)
                t.replace("*.tqd", "*.qel");
            types->setItemText(i, t);
        }
    }

    // The Gaussian panel follows its method; the resample edits show the option's unit.
    gaussianMethodChanged(true);
    // Runs whatever the option says; the check box is set afterwards. A programmatic change of a
    // check box does not emit clicked, so the handler of the box does not run here.
    resampleDefaults();
    // The result of controlSpec is used without a test, so this name has to stay in the step
    // table.
    writeControl(*apAutomationParameters, *controlSpec("aocbDefaultValues_Resample"),
                 FieldValue(options().Process_Resample_UseDefaultValues));

    // Comes after all values are written, because the states are worked out from what the controls
    // hold now.
    for (const StepFields& f : stepFieldTable())
        applyDependentStates(f.method);
    // 0 stands for no interval: with the box ticked and 5 in the field the size is 5, with the box
    // unticked it is 0. The same rule is applied again whenever either control changes.
    IntervalSize = std::get<bool>(controlValue("aocbPeakInterval")) ? std::get<std::int32_t>(controlValue("asePeakIntervalSize")) : 0;
}

// Puts the resample controls back to the start values taken from the options and shows the unit of
// the new x axis behind the three range fields. Called at set-up and when the user ticks the
// default values box.
void TFrameAutomation::resampleDefaults()
{
    const ProgramOptions& o = options();
    QWidget& root = *apAutomationParameters;
    for (const char* name : {"aocb_KeepLegend_Resample", "acbNewXAxis", "acbNewYAxis", "aeNewStart", "aeNewEnd", "aeNewStepwidth"})
        if (const ControlSpec* c = controlSpec(name))
            writeControl(root, *c, startValue(*c));
    static const char* const units[] = {"", "nm", "cm^-1", "eV", "µm", "cm^-1", "keV", "THz", "pixel"};
    const int x = o.Process_Resample_NewXAxis;
    // The option is an index into the nine units above: 1 gives "nm" and 3 gives "eV". 0 or a
    // number outside 1 to 8 gives no unit, which also keeps the access inside the array. A unit
    // added to the table needs the upper bound raised.
    const QString unit = x >= 1 && x <= 8 ? QString::fromUtf8(units[x]) : QString();
    for (const char* name : {"aeNewStartSuffix", "aeNewEndSuffix", "aeNewStepwidthSuffix"})
        if (auto* l = child<QLabel>(&root, name))
            l->setText(unit);
}

// Two fields serve both peak finding methods: aeEnd holds the end of the noise range or the peak
// prominence, asePercMult the multiplicator or the threshold. The labels and the visibility of
// aeStart follow the chosen method. With fromOptions the values are copied from the settings too.
void TFrameAutomation::gaussianMethodChanged(bool fromOptions)
{
    QWidget* root = apAutomationParameters;
    auto* method = child<RadioGroupBox>(root, "aorg_PeakFindingMethod");
    if (!method)
        return;
    GaussDeconvSettings& g = gaussDeconvSettings();
    // Item 1 is the noise method; another index, also -1 for no selection, is handled as the peak
    // parameter method.
    const bool noise = method->itemIndex() == 1;
    auto* axisRange = child<QLabel>(root, "lAxisRange");
    auto* start = child<NumberEdit>(root, "aeStart");
    auto* startLabel = child<QLabel>(root, "aeStartLabel");
    auto* end = child<NumberEdit>(root, "aeEnd");
    auto* endLabel = child<QLabel>(root, "aeEndLabel");
    auto* mult = child<QSpinBox>(root, "asePercMult");
    auto* multLabel = child<QLabel>(root, "asePercMultLabel");
    if (axisRange)
        axisRange->setText(noise ? "x axis range for noise level" : "peak parameters");
    if (start)
        start->setVisible(noise);
    if (startLabel)
        startLabel->setVisible(noise);
    if (endLabel)
        endLabel->setText(noise ? "end" : "peak prominence");
    if (multLabel)
        multLabel->setText(noise ? "mutiplicator" : "threshold (%)");
    // After loading a sequence the fields already hold the values of the file, and copying the
    // settings now would overwrite them.
    if (!fromOptions)
        return;
    if (noise) {
        if (start)
            start->setValue(g.NoiseStart);
        if (end)
            end->setValue(g.NoiseEnd);
        // The cast cuts off decimals, since the field takes whole numbers: 2.7 shows as 2.
        if (mult)
            mult->setValue(static_cast<int>(g.Multiplicator));
    } else {
        if (end)
            end->setValue(g.Prominence);
        if (mult)
            mult->setValue(static_cast<int>(g.Percentage));
    }
}

// Refreshes all value labels whichever slider moved, so one handler serves them all. A pair with a
// missing widget is passed over.
void TFrameAutomation::updateBaselineSliders()
{
    QWidget* root = apAutomationParameters;
    const std::pair<const char*, const char*> pairs[] = {
        {"atbLinearSlope", "lLinSlopeValue"},           {"atbLinearOffset", "lLinOffsetValue"},
        {"atbAdaptiveCoarseness", "lAdaptiveCoarsenessValue"}, {"atbAdaptiveOffset", "lAdaptiveOffsetValue"},
        {"atbScatteringSpread", "lScattSpreadValue"},   {"atbScatteringOffset", "lScattOffsetValue"}};
    for (const auto& [bar, label] : pairs) {
        auto* b = child<QSlider>(root, bar);
        auto* l = child<QLabel>(root, label);
        if (b && l)
            l->setText(QString::number(b->value()));
    }
}

// Keeps the batch export controls consistent with each other. It changes values as well as states,
// so a loaded or typed setting can be replaced here when the export goes to one multi-file.
void TFrameAutomation::batchExportStates()
{
    QWidget* root = apAutomationParameters;
    auto* output = child<RadioGroupBox>(root, "SaveOutput");
    auto* location = child<RadioGroupBox>(root, "SaveLocation");
    auto* newName = child<QCheckBox>(root, "CheckBoxSpekName");
    auto* name = child<QLineEdit>(root, "ESpekname");
    auto* legends = child<QCheckBox>(root, "CheckBoxLegends");
    auto* folder = root->findChild<QWidget*>("EFileLocationBox");
    if (!output || !location || !newName || !name || !legends || !folder)
        return;
    // Export as.
    if (output->itemIndex() == 1) {
        // One multi-file needs a folder and a name, so both choices are forced. Going back to
        // single files changes only the caption and shows the legend box again; location, tick and
        // name stay as they were set here.
        location->setItemIndex(1);
        newName->setText("new multi-file name");
        newName->setChecked(true);
        if (name->text().isEmpty()) {
            // A name is only suggested while the field is empty, so typed text is kept. A
            // std::logic_error from the host lookup counts as having no view, and the field then
            // stays empty.
            TFrameSpectra* view = nullptr;
            try {
                view = automationHost().currentSpectraFrame();
            } catch (const std::logic_error&) {
                view = nullptr;
            }
            // The first spectrum lends its name without folder and last extension: "run.a.spc"
            // gives "run.a".
            if (view && !view->Spektren.empty())
                name->setText(QFileInfo(QString::fromStdString(view->Spektren.front()->DateiName.str())).completeBaseName());
        }
        // The tick is removed before the box is hidden, so that a choice the user cannot see does
        // not stay in force.
        legends->setChecked(false);
        legends->setVisible(false);
    } else {
        newName->setText("new file name (successive numbering)");
        legends->setVisible(true);
    }
    // File location; then the new name.
    folder->setEnabled(location->itemIndex() == 1);
    // Read after the branch above, which may just have ticked the box.
    name->setEnabled(newName->isChecked());
}

// Derives which controls of one step type are enabled or visible from the values they hold. Code
// that writes controls has to call it afterwards, as applyStep and configurePanels do. The
// branches compare the method name letter by letter, so a method renamed in the table must be
// renamed here; a name without a branch does nothing.
void TFrameAutomation::applyDependentStates(const char* method)
{
    QWidget* root = apAutomationParameters;
    const std::string_view m = method;
    if (m == "From Files") {
        auto* selection = child<RadioGroupBox>(root, "aorgAut_Datain_FromFiles");
        if (auto* box = root->findChild<QWidget*>("aebAut_DataIn_FromFilesBox"); box && selection)
            box->setEnabled(selection->itemIndex() == 1);
    } else if (m == "Save Data (single file)") {
        auto* definition = child<RadioGroupBox>(root, "aorgAut_DataOut_FilenameDef");
        if (auto* e = child<QLineEdit>(root, "aeAut_DataOut_SingleFilename"); e && definition)
            e->setEnabled(definition->itemIndex() == 0);
    } else if (m == "Raman Shift") {
        auto* cutoff = child<RadioGroupBox>(root, "aorgFullRangeCutoff");
        if (auto* e = child<QLineEdit>(root, "ae_RamanStart"); e && cutoff)
            e->setEnabled(cutoff->itemIndex() != 0);
    } else if (m == "Average") {
        // Selection 1 shows the pattern fields, 2 the numbering fields, and another value hides
        // both groups. The omit boxes enable their own position and count fields independently of
        // that.
        const int selection = std::get<std::int32_t>(controlValue("aorg_AverageSelectionType"));
        if (auto* w = root->findChild<QWidget*>("apAveragePattern"))
            w->setVisible(selection == 1);
        if (auto* w = root->findChild<QWidget*>("apAverageNumbering"))
            w->setVisible(selection == 2);
        const bool patternOmit = std::get<bool>(controlValue("aocb_PatternOmitSelection"));
        const bool numberOmit = std::get<bool>(controlValue("aocb_NumberingOmitSelection"));
        for (const char* n : {"acb_PatternOmitPosition", "ase_PatternOmitSpectra"})
            if (auto* w = root->findChild<QWidget*>(qs(n)))
                w->setEnabled(patternOmit);
        for (const char* n : {"acb_NumberOmitPosition", "ase_NumberOmitSpectra"})
            if (auto* w = root->findChild<QWidget*>(qs(n)))
                w->setEnabled(numberOmit);
    } else if (m == "Merge") {
        const int selection = std::get<std::int32_t>(controlValue("aorg_MergeSelectionType"));
        if (auto* w = root->findChild<QWidget*>("apMergePattern"))
            w->setVisible(selection == 1);
    } else if (m == "Normalize (Peak)") {
        // The range limits have no meaning while the full range is used, so they are disabled but
        // keep their values.
        const bool full = std::get<bool>(controlValue("aocb_FullRange_NormalizePeak"));
        for (const char* n : {"aeFromX_NormalizePeak", "aeToX_NormalizePeak"})
            if (auto* w = root->findChild<QWidget*>(qs(n)))
                w->setEnabled(!full);
    } else if (m == "Peaks/ FWHM") {
        const bool on = std::get<bool>(controlValue("aocbPeakInterval"));
        if (auto* w = root->findChild<QWidget*>("asePeakIntervalSize"))
            w->setEnabled(on);
        // IntervalSize is the copy kept outside the controls, so it has to be renewed here with
        // each change of the box or the number.
        IntervalSize = on ? std::get<std::int32_t>(controlValue("asePeakIntervalSize")) : 0;
    } else if (m == "Advanced Baseline") {
        updateBaselineSliders();
    } else if (m == "Save Data (Batch)") {
        batchExportStates();
    } else if (m == "Gaussian deconvolution") {
        gaussianMethodChanged(false);
    }
}

// Connects the controls to the rules in applyDependentStates and its helpers. It runs once, from
// the constructor, after the panels exist. A check box emits clicked for user action only, so
// values written by code do not pass through these handlers.
void TFrameAutomation::connectHandlers()
{
    QWidget* root = apAutomationParameters;
    // Qt lets a handler take fewer arguments than the signal carries, so the same helper accepts
    // lambdas with and without the item index.
    const auto onItem = [this, root](const char* group, auto handler) {
        if (auto* g = child<RadioGroupBox>(root, group))
            connect(g, &RadioGroupBox::itemClicked, this, handler);
    };
    const auto onCheck = [this, root](const char* box, auto handler) {
        if (auto* b = child<QCheckBox>(root, box))
            connect(b, &QCheckBox::clicked, this, handler);
    };
    onItem("aorgAut_Datain_FromFiles", [this] { applyDependentStates("From Files"); });
    onItem("aorgAut_DataOut_FilenameDef", [this] { applyDependentStates("Save Data (single file)"); });
    onItem("aorgFullRangeCutoff", [this] { applyDependentStates("Raman Shift"); });
    onItem("aorg_AverageSelectionType", [this] { applyDependentStates("Average"); });
    onItem("aorg_MergeSelectionType", [this] { applyDependentStates("Merge"); });
    onItem("aorg_DerivOrder", [this] { applyDependentStates("Merge"); });
    onCheck("aocb_PatternOmitSelection", [this] { applyDependentStates("Average"); });
    onCheck("aocb_NumberingOmitSelection", [this] { applyDependentStates("Average"); });
    onCheck("aocb_FullRange_NormalizePeak", [this] { applyDependentStates("Normalize (Peak)"); });
    onCheck("aocbPeakInterval", [this] { applyDependentStates("Peaks/ FWHM"); });
    if (auto* s = child<QSpinBox>(root, "asePeakIntervalSize"))
        connect(s, &QSpinBox::valueChanged, this, [this] { applyDependentStates("Peaks/ FWHM"); });
    // The choice goes into the settings at once, without waiting for a run. The fields are then
    // filled with the stored values of the new method, which replaces what was typed for the
    // previous one.
    onItem("aorg_PeakFindingMethod", [this](int index) {
        gaussDeconvSettings().Method = index;
        gaussianMethodChanged(true);
    });
    // Only ticking resets the fields; unticking leaves the values in place as a start for editing.
    onCheck("aocbDefaultValues_Resample", [this](bool checked) {
        if (checked)
            resampleDefaults();
    });
    for (const char* bar : {"atbLinearSlope", "atbLinearOffset", "atbAdaptiveCoarseness", "atbAdaptiveOffset",
                            "atbScatteringSpread", "atbScatteringOffset"})
        if (auto* b = child<QSlider>(root, bar))
            connect(b, &QSlider::valueChanged, this, [this] { updateBaselineSliders(); });
    onItem("SaveOutput", [this] { batchExportStates(); });
    onItem("SaveLocation", [this] { batchExportStates(); });
    onCheck("CheckBoxSpekName", [this] { batchExportStates(); });
    if (auto* b = child<QPushButton>(root, "ambLoadComponents"))
        connect(b, &QPushButton::clicked, this, [this] {
            FileDialogQuery q;
            q.objectName = "OpenSpek";
            q.caption = "Open";
            // The dialog opens in the folder of the file in use if that file still exists;
            // otherwise no folder is asked for.
            const std::string current = mixAnalysis().PureComponents;
            if (!current.empty() && fileExists(current))
                q.folder = QFileInfo(QString::fromStdString(current)).absolutePath().toStdString();
            q.filter = spectrumOpenFilter().toStdString();
            const FileDialogAnswer a = prompts().askOpenFileNames(q);
            if (a.fileNames.empty())
                return;
            LoadPureComponents(a.fileNames.front());
            QString text = "filename: ";
            // The name comes from the setting and not from the dialog's answer, because
            // LoadPureComponents stores the new file only after it has read spectra from it. After
            // a failed read the label therefore names the file used before.
            if (fileExists(mixAnalysis().PureComponents))
                text += "\n" + QString::fromStdString(fileNameOnly(mixAnalysis().PureComponents));
            if (auto* l = child<QLabel>(apAutomationParameters, "lPureComponentsFilename"))
                l->setText(text);
        });
    // The buttons of the file and folder edits.
    for (const StepFields& f : stepFieldTable())
        for (const ControlSpec& c : f.controls) {
            // The button belonging to an edit is known by its name, the name of the control
            // followed by "Btn". Controls without such a button are passed over.
            auto* button = root->findChild<QToolButton*>(qs(c.name) + "Btn");
            if (!button)
                continue;
            // The lambdas keep this pointer and no copy of the text, so the names in the step
            // table must live as long as the connections.
            const char* name = c.name;
            if (c.kind == ControlKind::FolderEdit)
                connect(button, &QToolButton::clicked, this, [this, name] { chooseFolderInto(name); });
            else if (c.kind == ControlKind::DirEdit)
                connect(button, &QToolButton::clicked, this, [this, name] { chooseDirectoryInto(name); });
            else if (c.kind == ControlKind::FileEdit)
                connect(button, &QToolButton::clicked, this, [this, name] { chooseSpectrumFileInto(name); });
        }
}

// Starts in the spectra folder of the options and writes the choice with a closing slash, so
// "/data/run" becomes "/data/run/". A cancelled dialog or a choice that is no folder leaves the
// edit unchanged.
void TFrameAutomation::chooseFolderInto(const char* control)
{
    FileDialogQuery q;
    q.objectName = "FileOpenDialog1";
    q.caption = "Select folder";
    q.folder = options().Spektrenordner;
    q.pickFolders = true;
    const FileDialogAnswer a = prompts().askOpenFileNames(q);
    if (a.fileNames.empty())
        return;
    QString folder = QString::fromStdString(a.fileNames.front());
    if (!QFileInfo(folder).isDir())
        return;
    if (!folder.endsWith('/'))
        folder += '/';
    if (auto* e = child<QLineEdit>(apAutomationParameters, control))
        e->setText(folder);
}

// In contrast to chooseFolderInto, the dialog starts at the folder now in the edit, and the answer
// is entered as it comes, without a slash added.
void TFrameAutomation::chooseDirectoryInto(const char* control)
{
    auto* e = child<QLineEdit>(apAutomationParameters, control);
    if (!e)
        return;
    FileDialogQuery q;
    q.objectName = "DirectoryEdit";
    q.caption = "Select folder";
    q.folder = e->text().toStdString();
    q.pickFolders = true;
    const FileDialogAnswer a = prompts().askOpenFileNames(q);
    if (!a.fileNames.empty())
        e->setText(QString::fromStdString(a.fileNames.front()));
}

// If the dialog returns several files, only the first one is entered; none, as after a cancel,
// keeps the old text.
void TFrameAutomation::chooseSpectrumFileInto(const char* control)
{
    auto* e = child<QLineEdit>(apAutomationParameters, control);
    if (!e)
        return;
    FileDialogQuery q;
    q.objectName = "OpenSpek";
    q.caption = "Open";
    q.folder = options().Spektrenordner;
    q.filter = spectrumOpenFilter().toStdString();
    const FileDialogAnswer a = prompts().askOpenFileNames(q);
    if (!a.fileNames.empty())
        e->setText(QString::fromStdString(a.fileNames.front()));
}

// Entering the parameters switches the shortcuts off. Leaving them switches the shortcuts on
// again, unless the focus goes to another field for typing, where they stay off. A change that
// neither starts nor ends inside the parameters does not touch the flag.
void TFrameAutomation::focusChanged(QWidget* old, QWidget* now)
{
    // Keys typed into the parameters must not run the main window's commands.
    const bool nowInside = now && apAutomationParameters->isAncestorOf(now);
    const bool oldInside = old && apAutomationParameters->isAncestorOf(old);
    if (nowInside)
        coreSettings().ShortcutsEnabled = false;
    else if (oldInside && !takesTypedInput(now))
        coreSettings().ShortcutsEnabled = true;
}

void TFrameAutomation::AdaptStyle()
{
    const bool dark = isDarkStyle(options().AppStyle);
    const QColor text = dark ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::ButtonText, text);
    for (QWidget* w : {static_cast<QWidget*>(apAutomationSequence), static_cast<QWidget*>(apAutomationParameters),
                       apAutomationParameters->parentWidget()})
        w->setPalette(pal);
    // The protocol needs its background set as well: the light grey text of the dark style would
    // be hard to read on white.
    QPalette memo = mRunProtocoll->palette();
    memo.setColor(QPalette::Base, dark ? QColor(0x36, 0x36, 0x36) : QColor(Qt::white));
    memo.setColor(QPalette::Text, text);
    mRunProtocoll->setPalette(memo);
    // The view is created by InitialConfigure, so a style change before that has nothing to pass
    // on.
    if (plotFrame)
        plotFrame->AdaptStyle();
}

// ---- the step list ---------------------------------------------------------------------

int TFrameAutomation::stepCount() const
{
    return avplAutomationSteps->count();
}

// A row outside the list gives an empty text, since QListWidget returns null for it.
std::string TFrameAutomation::stepCaption(int index) const
{
    const QListWidgetItem* item = avplAutomationSteps->item(index);
    return item ? item->text().toStdString() : std::string();
}

void TFrameAutomation::setStepCaption(int index, const std::string& caption)
{
    if (QListWidgetItem* item = avplAutomationSteps->item(index))
        item->setText(QString::fromStdString(caption));
}

// Returns -1 when there is no such row.
int TFrameAutomation::stepImage(int index) const
{
    const QListWidgetItem* item = avplAutomationSteps->item(index);
    return item ? item->data(ImageRole).toInt() : -1;
}

namespace {

// Sets number and icon together, so that stepImage reports the picture that is shown.
void setStepImage(QListWidgetItem& item, int image)
{
    item.setData(ImageRole, image);
    item.setIcon(stepIcon(image));
}

} // namespace

// Inserts a placeholder step behind the current one and makes it current: with row 2 current in a
// list of five, the new step gets row 3. LoadSequence relies on Item_Index pointing at the new
// step afterwards. Nothing happens during a run.
void TFrameAutomation::AddAutomationStep()
{
    if (Running)
        return;
    auto* item = new QListWidgetItem(QString::fromLatin1(NewStepCaption));
    item->setSizeHint(QSize(0, 45));
    item->setData(TagRole, 0);
    setStepImage(*item, NewStepImage);
    // After the current step; a place beyond the end is the last one, -1 + 1 the first.
    const int position = std::clamp(Item_Index + 1, 0, stepCount());
    // The item was created without a parent; from here on the list owns it.
    avplAutomationSteps->insertItem(position, item);
    {
        // With the signal blocked the panel is shown once, by the call at the end, and not a
        // second time through the row handler.
        const QSignalBlocker block(avplAutomationSteps);
        avplAutomationSteps->setCurrentRow(position);
    }
    Item_Index = position;
    ShowStepPanel(Item_Index);
}

void TFrameAutomation::RemoveAutomationStep()
{
    if (Running || stepCount() == 0 || Item_Index < 0 || Item_Index >= stepCount())
        return;
    // Taking the item out changes the current row, and the row handler would then set Item_Index
    // before it is adjusted below.
    const QSignalBlocker block(avplAutomationSteps);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete avplAutomationSteps->takeItem(Item_Index);
    // The step before the removed one becomes current: removing row 2 selects row 1. After
    // removing row 0 the next step has moved up to 0. When the list is empty, the minimum gives
    // -1, no selection, while Item_Index stays 0.
    if (Item_Index != 0)
        --Item_Index;
    avplAutomationSteps->setCurrentRow(std::min(Item_Index, stepCount() - 1));
}

// Swaps the current step with the next one and keeps it current: A B C with row 0 current becomes
// B A C with row 1 current. The last row has nowhere to go and is left alone.
void TFrameAutomation::MoveDownAutomationStep()
{
    if (Running || stepCount() < 2 || Item_Index < 0 || Item_Index >= stepCount() - 1)
        return;
    // Without the block, taking the item would make a neighbour current and the handler would
    // overwrite Item_Index in the middle of the move.
    const QSignalBlocker block(avplAutomationSteps);
    QListWidgetItem* item = avplAutomationSteps->takeItem(Item_Index);
    ++Item_Index;
    // The same item goes back in, so its text, picture and node number move with it.
    avplAutomationSteps->insertItem(Item_Index, item);
    avplAutomationSteps->setCurrentRow(Item_Index);
}

// The counterpart of MoveDownAutomationStep: A B C with row 2 current becomes A C B with row 1
// current. Row 0 is refused.
void TFrameAutomation::MoveUpAutomationStep()
{
    if (Running || stepCount() < 2 || Item_Index <= 0 || Item_Index >= stepCount())
        return;
    const QSignalBlocker block(avplAutomationSteps);
    QListWidgetItem* item = avplAutomationSteps->takeItem(Item_Index);
    --Item_Index;
    avplAutomationSteps->insertItem(Item_Index, item);
    avplAutomationSteps->setCurrentRow(Item_Index);
}

void TFrameAutomation::ClearSequence()
{
    if (Running)
        return;
    if (stepCount() > 0 && Item_Index >= 0) {
        // Item_Index keeps its old value, which the next AddAutomationStep brings into range: with
        // 4 left over and no steps, 5 is clamped to 0.
        const QSignalBlocker block(avplAutomationSteps);
        avplAutomationSteps->clear();
    }
    apAutomationParameters->setCurrentWidget(apAut_EmptyPanel);
}

// Chooses the page by the step's caption and changes neither the list nor Item_Index.
void TFrameAutomation::ShowStepPanel(int index)
{
    const std::string caption = stepCaption(index);
    if (captionContains(caption, NewStepCaption))
        apAutomationParameters->setCurrentWidget(apAut_EmptyPanel);
    // A caption can match more than one catalogue entry, and the last match then decides the page.
    // A caption without a match leaves the present page in front, unless it is that of a new step.
    for (const StepNode* n : catalogueMatches(caption)) {
        if (n->panel)
            bringToFront(*apAutomationParameters, panel(n->panel));
        else
            apAutomationParameters->setCurrentWidget(apAut_EmptyPanel);
    }
    // The box of these two baseline steps is ticked again each time such a step is shown, so a
    // tick removed by the user lasts only until then.
    if (captionContains(caption, "Simple Baseline"))
        setControlValue("aocb_KeepLegend_simpleBaseline", true);
    if (captionContains(caption, "Advanced Baseline"))
        setControlValue("aocb_IndividualBaselines", true);
}

void TFrameAutomation::ShowProtocoll()
{
    apAutomationParameters->setCurrentWidget(apAut_RunPanel);
}

// Turns the current step into the picked type by giving it that type's caption, picture and node
// number. Nodes without a method are not step types and change nothing in the list.
void TFrameAutomation::atcbAutomationStepsDropUp(int node)
{
    const StepNode* n = stepNode(node);
    const bool stepSelected = Item_Index >= 0 && Item_Index < stepCount();
    if (!Running && stepSelected && n && n->method) {
        QListWidgetItem* item = avplAutomationSteps->item(Item_Index);
        // The qualified name is needed: inside this class, stepCaption alone would mean the method
        // that takes a row.
        item->setText(QString::fromStdString(ardeno::stepCaption(*n)));
        setStepImage(*item, n->image);
        item->setData(TagRole, node);
    }
    // Also done when nothing was changed, so a pick during a run brings the step's parameters back
    // in front of the protocol.
    if (stepSelected)
        ShowStepPanel(Item_Index);
}

// ---- files -----------------------------------------------------------------------------

void TFrameAutomation::LoadPureComponents(const std::string& fileName)
{
    // A reference to the shared list, which is emptied before the file is read. A file that cannot
    // be read or holds no spectra therefore leaves it empty, and the function returns before the
    // file name reaches the settings.
    SpekList& pure = PureComponentSpectra();
    while (!pure.empty())
        pure.pop_back();
    try {
        pure = LoadSpectrumListFromFile(fileName);
    } catch (const Error& e) {
        ShowMessage(fileReadProblem(fileName, e));
    }
    if (pure.empty())
        return;
    if (auto* list = child<QListWidget>(apAutomationParameters, "clbKnownSpectra")) {
        list->clear();
        for (const SpekPtr& s : pure) {
            // Giving the list as parent appends the item, so row and spectrum have the same index.
            // knownSpectraTicked depends on that.
            auto* item = new QListWidgetItem(QString::fromStdString(s->Text1.str()), list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    }
    mixAnalysis().PureComponents = fileName;
}

// One flag for each row, in the order of the loaded spectra; empty when the list control is not
// there.
std::vector<bool> TFrameAutomation::knownSpectraTicked() const
{
    std::vector<bool> out;
    if (auto* list = child<QListWidget>(apAutomationParameters, "clbKnownSpectra"))
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->checkState() == Qt::Checked);
    return out;
}

// Writes the stored values of a step into the panel of its type. The step must already be in the
// list at Item_Index, because its picture is set there.
void TFrameAutomation::applyStep(const SequenceStep& step, double version)
{
    QListWidgetItem* item = avplAutomationSteps->item(Item_Index);
    for (const StepFields* type : fileMatches(step.caption)) {
        if (const StepNode* n = stepNodeOfMethod(type->method); n && item)
            setStepImage(*item, n->image);
        for (const ControlSpec& c : type->controls) {
            // A field that the file does not hold keeps the value its control has now.
            const FieldValue* v = c.stored ? step.value(c.name) : nullptr;
            if (!v)
                continue;
            if (c.kind == ControlKind::PureComponentsFile) {
                const auto* file = std::get_if<std::string>(v);
                if (!file)
                    continue;
                // The path is stored even if the file is not there; only an existing file is
                // loaded and named in the label.
                mixAnalysis().PureComponents = *file;
                if (fileExists(*file)) {
                    LoadPureComponents(*file);
                    if (auto* l = child<QLabel>(apAutomationParameters, "lPureComponentsFilename"))
                        l->setText("filename: \n" + QString::fromStdString(fileNameOnly(*file)));
                }
                continue;
            }
            writeControl(*apAutomationParameters, c, *v, version);
        }
        // Comes after the last field of the type, since the states depend on several controls
        // together.
        applyDependentStates(type->method);
    }
}

// The steps are inserted behind the current one and the list is not cleared first. Running must be
// false, because the data of each step goes to the row that AddAutomationStep has just made
// current. False is returned for a damaged file too, although some of its steps may have been
// added.
bool TFrameAutomation::LoadSequence(const std::string& fileName)
{
    std::vector<std::uint8_t> bytes;
    try {
        bytes = readWholeFile(fileName);
    } catch (const Error& e) {
        prompts().showError(e.what());
        return false;
    }
    if (!hasSequenceMagic(bytes)) {
        ShowMessage("the file: " + fileNameOnly(fileName) + "\nis not a " + editionConstants().ProductName +
                    " processing sequence");
        return false;
    }
    // Declared outside the try block, so the steps decoded before an error are still there after
    // it. The error is reported only once these have been added.
    SequenceData data;
    std::string error;
    try {
        decodeSequence(bytes, data);
    } catch (const Error& e) {
        error = e.what();
    }
    for (const SequenceStep& step : data.steps) {
        // The order counts: adding sets Item_Index, which the next calls use, and the panel is
        // looked up by the caption, so it is shown last.
        AddAutomationStep();
        setStepCaption(Item_Index, step.caption);
        applyStep(step, data.version);
        ShowStepPanel(Item_Index);
    }
    if (!error.empty()) {
        prompts().showError(error + "\n" + fileName + "\nThe steps read before the damage were kept.");
        return false;
    }
    return true;
}

// Collects the sequence from the captions in the list and the present values of the controls.
SequenceData TFrameAutomation::sequenceData() const
{
    SequenceData data;
    for (int i = 0; i < stepCount(); ++i) {
        SequenceStep step;
        step.caption = stepCaption(i);
        // Each type has one panel, so two steps of the same type are stored with the same values.
        // The entries point at the control specifications in the table, which has to outlive the
        // returned data.
        for (const StepFields* type : fileMatches(step.caption))
            for (const ControlSpec& c : type->controls)
                if (c.stored)
                    step.fields.push_back({&c, readControl(*apAutomationParameters, c)});
        data.steps.push_back(std::move(step));
    }
    return data;
}

// Catches nothing, in contrast to LoadSequence, so an error thrown while writing reaches the
// caller.
void TFrameAutomation::SaveSequence(const std::string& fileName)
{
    writeFileAtomically(fileName, encodeSequence(sequenceData()));
}

// ---- life ------------------------------------------------------------------------------

TFrameSpectra* TFrameAutomation::runView() const
{
    return runView_.data();
}

bool TFrameAutomation::CanClose()
{
    if (!Running)
        return true;
    // Agreeing stops the sequence but still refuses this close; the user closes again once the run
    // has ended.
    if (prompts().askYesNo(CloseWhileRunningText, true))
        StopSequence();
    return false;
}

void TFrameAutomation::Release()
{
    if (plotFrame && !plotFrame->Spektren.empty())
        plotFrame->RemoveAllSpectra();
}

// ---- free helpers ------------------------------------------------------------------------

bool isSequenceInputFile(std::string_view fileName)
{
    // The view need not end with a zero, so its length is passed along.
    const QString suffix = QFileInfo(QString::fromUtf8(fileName.data(), qsizetype(fileName.size()))).suffix();
    // Without this test a name with no extension would be searched for as ".", which occurs in a
    // list of extensions.
    if (suffix.isEmpty())
        return false;
    // Upper case and a leading dot match the form of the list, so "a.spc" is looked up as ".SPC".
    // Only the part after the last dot counts.
    const std::string ext = "." + asciiUpper(suffix.toStdString());
    return std::string_view(SequenceInputExtensions).find(ext) != std::string_view::npos;
}

// Returns absolute paths of the files with a suitable extension. Subfolders are not searched, and
// a folder that does not exist gives an empty list.
std::vector<std::string> sequenceInputFiles(const std::string& folder)
{
    QDir dir(QString::fromStdString(folder));
    // By name without regard to case: steps that number or pair spectra depend on the order.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    std::vector<std::string> files;
    for (const QFileInfo& f : entries)
        if (isSequenceInputFile(f.fileName().toStdString()))
            files.push_back(f.absoluteFilePath().toStdString());
    return files;
}

// Returns the positions of the steps in the order to run them, input first and output last,
// without touching the captions. For process, output, input the result is 2, 0, 1.
std::vector<int> orderedStepPositions(const std::vector<std::string>& captions)
{
    std::vector<int> order(captions.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // Reads through order, so the tests after a move see the new arrangement.
    const auto caption = [&](std::size_t i) -> const std::string& { return captions[std::size_t(order[i])]; };
    if (!order.empty() && !captionContains(caption(0), DataInputText))
        for (std::size_t i = 0; i < order.size(); ++i)
            if (captionContains(caption(i), DataInputText)) {
                // Each input found goes to the very front, so several inputs end up reversed:
                // process, input, input gives first 1, 0, 2 and then 2, 1, 0. The step that slides
                // into place i was tested before, so none is missed. If the first step is an input
                // already, nothing moves.
                const int moved = order[i];
                order.erase(order.begin() + std::ptrdiff_t(i));
                order.insert(order.begin(), moved);
            }
    if (!order.empty() && !captionContains(caption(order.size() - 1), DataOutputText))
        for (std::size_t k = order.size(); k-- > 0;)
            if (captionContains(caption(k), DataOutputText)) {
                // Going backwards, the step that slides into place k has been tested already.
                // Several outputs are reversed as well: output, output, process gives 0, 2, 1 and
                // then 2, 1, 0.
                const int moved = order[k];
                order.erase(order.begin() + std::ptrdiff_t(k));
                order.push_back(moved);
            }
    return order;
}

std::string protocolTimeStamp()
{
    const QLocale locale = QLocale::system();
    QString time = locale.timeFormat(QLocale::LongFormat);
    time.remove(QRegularExpression("\\s*t+")); // no time zone
    // Taken once for both parts, so date and time belong together even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    return (locale.toString(now.date(), QLocale::ShortFormat) + " " + locale.toString(now.time(), time.trimmed()))
        .toStdString();
}

} // namespace ardeno
