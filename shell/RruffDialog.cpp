/*
 * Builds a modal dialog that picks one spectrum of a view, prefills four header values for it and
 * writes it to a file. The constructor creates the controls, lists the spectra and fills the
 * fields once; after that, a change of the selection or the check box runs FillFields again.
 * SaveButtonClick takes the values from the edits, so what the user typed last is what gets
 * written. Both methods use the position in SpekBox as the index into the view's Spektren, so the
 * two must stay in the same order while the dialog is open.
 */
#include "shell/RruffDialog.h"

#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "core/Options.h"
#include "core/Prompts.h"
#include "view/SpectraFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ardeno {

TRRUFFDia::TRRUFFDia(TFrameSpectra& view, QWidget* parent) : QDialog(parent), view_(view)
{
    setObjectName("TRRUFFDia");
    setWindowTitle(tr("Choose spectrum to save as RRUFF file"));
    setFixedSize(384, 227);
    auto* layout = new QVBoxLayout(this);
    SpekBox = new QComboBox(this);
    SpekBox->setObjectName("SpekBox");
    SpekBox->setEditable(false);
    layout->addWidget(SpekBox);
    CCopyValues = new QCheckBox(tr("values from input file"), this);
    CCopyValues->setObjectName("CCopyValues");
    CCopyValues->setChecked(true);
    layout->addWidget(CCopyValues);
    auto* grid = new QGridLayout;
    // Adds one labelled row to the grid and returns its edit, whose object name is the member's
    // name.
    const auto edit = [&](const char* name, const char* label, int row) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        grid->addWidget(new QLabel(tr(label), this), row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    EName = edit("EName", "Name.......", 0);
    ELocality = edit("ELocality", "Locality....", 1);
    ESample = edit("ESample", "Sample-ID", 2);
    ESample->setMaxLength(7);
    ESample->setToolTip(tr("exactly 7 characters"));
    EChemistry = edit("EChemistry", "Chemistry", 3);
    layout->addLayout(grid);
    TTextfeld = new QLabel(this);
    TTextfeld->setObjectName("TTextfeld");
    TTextfeld->setWordWrap(true);
    layout->addWidget(TTextfeld);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    SaveButton = new QPushButton(tr("Save..."), this);
    SaveButton->setObjectName("SaveButton");
    CloseButton = new QPushButton(tr("Close"), this);
    CloseButton->setObjectName("CloseButton");
    buttons->addWidget(SaveButton);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);

    // What the dialog shows when it opens.
    TTextfeld->clear();
    // One entry per spectrum, in order and without skipping: the entry's position is later used as
    // the index into Spektren.
    for (const SpekPtr& s : view_.Spektren)
        SpekBox->addItem(QString::fromStdString(s->Text1.str()));
    // The signals are connected further down, so this selection triggers nothing and FillFields is
    // called by hand. With an empty list the index stays -1 and FillFields returns at once.
    SpekBox->setCurrentIndex(0);
    FillFields();

    connect(SpekBox, &QComboBox::currentIndexChanged, this, [this] { FillFields(); });
    connect(CCopyValues, &QCheckBox::clicked, this, [this] { FillFields(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] {
        // The dialog closes after the handler, also when it ends in an error.
        struct Close {
            // The guard is declared outside the try block, so its destructor runs after the catch:
            // the error message is shown while the dialog is still open, then accept() closes it.
            // Early returns of SaveButtonClick, such as a cancelled file name, end here too.
            QDialog* d;
            ~Close() { d->accept(); }
        } close{this};
        try {
            SaveButtonClick();
        } catch (const std::exception& e) {
            prompts().showError(e.what());
        }
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TRRUFFDia::FillFields()
{
    const int k = SpekBox->currentIndex();
    if (k < 0 || static_cast<std::size_t>(k) >= view_.Spektren.size())
        return;
    // The present texts go in as starting values, so a field that FillRruffFields leaves alone
    // keeps what the user typed.
    RruffFields f{EName->text().toStdString(), ELocality->text().toStdString(), ESample->text().toStdString(),
                  EChemistry->text().toStdString(), TTextfeld->text().toStdString()};
    FillRruffFields(f, *view_.Spektren[static_cast<std::size_t>(k)], CCopyValues->isChecked());
    EName->setText(QString::fromStdString(f.name));
    ELocality->setText(QString::fromStdString(f.locality));
    ESample->setText(QString::fromStdString(f.sample));
    EChemistry->setText(QString::fromStdString(f.chemistry));
    TTextfeld->setText(QString::fromStdString(f.info));
}

void TRRUFFDia::SaveButtonClick()
{
    const int k = SpekBox->currentIndex();
    if (k < 0 || static_cast<std::size_t>(k) >= view_.Spektren.size())
        return;
    const Spek_Type& s = *view_.Spektren[static_cast<std::size_t>(k)];
    // The question comes up only when the x axis is not a Raman shift; declining it writes
    // nothing.
    if (s.xachse != xunit::RamanShift && !prompts().askYesNo(RruffNotRamanText, false))
        return;
    // The dialog is given the extension, so the name it asks about is the one written.
    const QString name = askSaveFileName("SaveRRUFF", "Save as RRUFF file", options().Speicherordner,
                                         "RRUFF Mineral Database (*.rruff)", "rruff");
    if (name.isEmpty())
        return;
    // The folder is remembered before the file is written, so it is kept even when SaveRruffFile
    // throws.
    options().Speicherordner = QFileInfo(name).absolutePath().toStdString();
    // The last field, the information text, is only for display in the dialog and is passed empty.
    const RruffFields fields{EName->text().toStdString(), ELocality->text().toStdString(),
                             ESample->text().toStdString(), EChemistry->text().toStdString(), {}};
    SaveRruffFile(s, name.toStdString(), view_.Achsen, fields);
}

void ActionSaveRRUFFExecute(TMainWin& win)
{
    // Without a current spectra view, or with one that holds no spectra, the command does nothing
    // and no dialog is created.
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view || view->Spektren.empty())
        return;
    runModalDialog(win, new TRRUFFDia(*view, &win), 384, 227);
}

} // namespace ardeno
