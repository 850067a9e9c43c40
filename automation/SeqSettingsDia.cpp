/*
 * Lets the user pick a sequence file, remembers it for the rest of the program run and loads it
 * into the hidden automation frame. The remembered assignment is one shared TSequenceSettings
 * object: the first showing reads it into the dialog, and Apply writes it back. Choosing a file
 * only changes the dialog's own sequencefilename; the frame changes when loadAssigned runs, either
 * from Apply or from the first showing with an existing assigned file.
 */
#include "automation/SeqSettingsDia.h"

#include "automation/AutomationFrame.h"
#include "automation/StepCatalogue.h"

#include "core/CoreSettings.h"
#include "core/FileIO.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "view/SpectraFrame.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ardeno {

TSequenceSettings& sequenceSettings()
{
    // One function-local object serves all callers. They get a reference, so a change made through
    // it is seen by everyone who asks later, and it outlives any dialog.
    static TSequenceSettings s;
    return s;
}

// hidden is not owned. It is held in a QPointer, which turns null when the frame is destroyed, so
// loadAssigned can test it even if the dialog lives longer.
TSeqSettingsDia::TSeqSettingsDia(TFrameAutomation* hidden, QWidget* parent) : QDialog(parent), hidden_(hidden)
{
    setObjectName("SeqSettingsDia");
    setWindowTitle("Assign processing sequence");
    resize(332, 311);
    auto* column = new QVBoxLayout(this);
    LoadButton = new QPushButton("Load processing sequence", this);
    LoadButton->setObjectName("LoadButton");
    LoadMessage = new QLabel(this);
    LoadMessage->setObjectName("LoadMessage");
    LoadMessage->setWordWrap(true);
    LoadMessage->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    aocb_OrgLoeschen = new QCheckBox("remove original(s)", this);
    aocb_OrgLoeschen->setObjectName("aocb_OrgLoeschen");
    aocb_OrgLoeschen->setChecked(true);
    // Both options stay invisible, yet they still carry state: FormActivate fills them from the
    // settings and Apply copies them back, so their values pass through unchanged.
    aocb_OrgLoeschen->setVisible(false);
    aocb_KeepLegend = new QCheckBox("keep legend", this);
    aocb_KeepLegend->setObjectName("aocb_KeepLegend");
    aocb_KeepLegend->setChecked(true);
    aocb_KeepLegend->setVisible(false);
    column->addWidget(LoadButton);
    column->addWidget(LoadMessage, 1);
    column->addWidget(aocb_OrgLoeschen);
    column->addWidget(aocb_KeepLegend);
    auto* buttons = new QHBoxLayout;
    AdvMetroButton2 = new QPushButton("Apply", this);
    AdvMetroButton2->setObjectName("AdvMetroButton2");
    AdvMetroButton1 = new QPushButton("Close", this);
    AdvMetroButton1->setObjectName("AdvMetroButton1");
    buttons->addStretch(1);
    buttons->addWidget(AdvMetroButton2);
    buttons->addWidget(AdvMetroButton1);
    column->addLayout(buttons);
    connect(LoadButton, &QPushButton::clicked, this, [this] { LoadButtonClick(); });
    connect(AdvMetroButton2, &QPushButton::clicked, this, [this] { AdvMetroButton2Click(); });
    connect(AdvMetroButton1, &QPushButton::clicked, this, &QDialog::accept);
}

void TSeqSettingsDia::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the dialog appears. The flag limits the setup to the first
    // one, so reopening the same object neither reloads the sequence nor discards a file chosen
    // but not applied.
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

void TSeqSettingsDia::FormActivate()
{
    const bool dark = isDarkStyle(options().AppStyle);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, dark ? QColor(0x22, 0x22, 0x22) : QColor(Qt::white));
    pal.setColor(QPalette::WindowText, dark ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black));
    setPalette(pal);
    const TSequenceSettings& s = sequenceSettings();
    aocb_OrgLoeschen->setChecked(s.loesch);
    aocb_KeepLegend->setChecked(s.keeplegend);
    // An assigned file may have been deleted or moved since. In that case sequencefilename stays
    // as it was and the hidden frame is left alone.
    if (s.sequencefile.empty() || !fileExists(s.sequencefile)) {
        LoadMessage->setText(NoSequenceLoadedLabel);
        return;
    }
    sequencefilename = s.sequencefile;
    loadAssigned(sequencefilename);
}

void TSeqSettingsDia::LoadButtonClick()
{
    FileDialogQuery q;
    q.objectName = "LoadSettings";
    q.caption = "Load processing sequence";
    q.folder = coreSettings().SettingsFolder;
    q.filter = "processing sequence (*.tqps)";
    const FileDialogAnswer a = prompts().askOpenFileNames(q);
    // Only the first returned name counts. A cancelled dialog or a name that does not exist leaves
    // sequencefilename untouched, and nothing is loaded before Apply.
    if (!a.fileNames.empty() && fileExists(a.fileNames.front())) {
        sequencefilename = a.fileNames.front();
        LoadMessage->setText("processing sequence to execute: \n" + QString::fromStdString(sequencefilename));
    } else if (sequenceSettings().sequencefile.empty()) {
        LoadMessage->setText(NoSequenceLoadedLabel);
    }
}

void TSeqSettingsDia::AdvMetroButton2Click()
{
    TSequenceSettings& s = sequenceSettings();
    s.sequencefile = sequencefilename;
    s.loesch = aocb_OrgLoeschen->isChecked();
    s.keeplegend = aocb_KeepLegend->isChecked();
    if (s.sequencefile.empty() || !fileExists(s.sequencefile)) {
        ShowMessage(NoSequenceLoadedText);
        return;
    }
    loadAssigned(s.sequencefile);
}

void TSeqSettingsDia::loadAssigned(const std::string& fileName)
{
    // The path is shown before any loading, so without a hidden frame the label still names the
    // file, just without a step list.
    QString text = "processing sequence to execute: \n" + QString::fromStdString(fileName) + "\n\n";
    LoadMessage->setText(text);
    if (!hidden_)
        return;
    // The old steps are removed first, so that the list and the first-step test below concern the
    // new file.
    if (hidden_->stepCount() > 0)
        hidden_->ClearSequence();
    // Remembers the file's folder, with a closing slash, as the start folder of the next file
    // dialog: "/data/seq/a.tqps" gives "/data/seq/".
    coreSettings().SettingsFolder = QFileInfo(QString::fromStdString(fileName)).absolutePath().toStdString() + "/";
    {
        // The inner scope ends the busy cursor right after loading, before the message box below
        // can wait for the user.
        BusyCursor busy;
        hidden_->LoadSequence(fileName);
    }
    text += "PROCESSING STEPS:\n";
    for (int i = 0; i < hidden_->stepCount(); ++i)
        text += QString::fromStdString(hidden_->stepCaption(i)) + "\n";
    LoadMessage->setText(text);
    // Without a step there is nothing to test: the warning fits that case as well.
    if (hidden_->stepCount() == 0 || !captionContains(hidden_->stepCaption(0), "Use Loaded Spectra"))
        ShowMessage(UseLoadedSpectraNeededText);
}

} // namespace ardeno
