/*
 * Builds a modal form with a drop-down list of legends and leaves the index of the picked entry in
 * Selected. OK and Cancel both end in done, which turns the result into that index or -1 before
 * the dialog reports that it has finished.
 */
#include "platform/ChooseSpectrumDialog.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ardeno::platform {

TAuswDia::TAuswDia(const std::vector<std::string>& legends, int first, QWidget* parent) : QDialog(parent)
{
    setObjectName("TAuswDia");
    setWindowTitle(tr("Choose spectrum"));
    auto* layout = new QVBoxLayout(this);
    SpekBox = new QComboBox(this);
    SpekBox->setObjectName("SpekBox");
    SpekBox->setEditable(false);
    SpekBox->setMinimumWidth(320);
    for (const std::string& legend : legends)
        SpekBox->addItem(QString::fromStdString(legend));
    // An index outside the list is ignored: the box then stays on entry 0, which it selected by
    // itself when the first legend was added, or on -1 when there are no legends.
    if (first >= 0 && first < SpekBox->count())
        SpekBox->setCurrentIndex(first);
    layout->addWidget(SpekBox);
    auto* bevel = new QFrame(this);
    bevel->setObjectName("Bevel1");
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = new QPushButton(tr("OK"), this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(tr("Cancel"), this);
    CancelBtn->setObjectName("CancelBtn");
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    setSizeGripEnabled(false);
}

void TAuswDia::done(int result)
{
    // With an empty list currentIndex is -1, so OK then gives the same value as Cancel.
    Selected = result == QDialog::Accepted ? SpekBox->currentIndex() : -1;
    QDialog::done(result);
}

} // namespace ardeno::platform
