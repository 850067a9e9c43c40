/*
 * Builds a modal form that shows a file name and one radio button per column order, and leaves the
 * index of the choice in Selected. Closing runs through done, the one place here that sets
 * Selected: OK arrives there through accept, Enter through reject. The two key handlers work as a
 * pair, the press being swallowed so that the release alone closes the form.
 */
#include "platform/ChooseDataOptionDialog.h"

#include "core/Prompts.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ardeno::platform {

namespace {
constexpr int FileLabelWidth = 250;
}

TChooseDia::TChooseDia(const QString& fileLabel, const std::vector<std::string>& orders, QWidget* parent)
    : QDialog(parent)
{
    setObjectName("TChooseDia");
    setWindowTitle(QString::fromUtf8(ChooseDataOptionTitle.data(), qsizetype(ChooseDataOptionTitle.size())));
    auto* layout = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    Label1 = new QLabel(QString::fromUtf8(ChooseDataOptionFileLabel.data(), qsizetype(ChooseDataOptionFileLabel.size())),
                        this);
    Label1->setObjectName("Label1");
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Label2->setFixedWidth(FileLabelWidth);
    // A long path is shortened with an ellipsis to the label's width; the whole name is its hint.
    Label2->setText(Label2->fontMetrics().elidedText(fileLabel, Qt::ElideMiddle, FileLabelWidth));
    Label2->setToolTip(fileLabel);
    fileRow->addWidget(Label1);
    fileRow->addWidget(Label2);
    fileRow->addStretch(1);
    layout->addLayout(fileRow);

    AdvOfficeRadioGroup1 = new QGroupBox(
        QString::fromUtf8(ChooseDataOptionGroupCaption.data(), qsizetype(ChooseDataOptionGroupCaption.size())), this);
    AdvOfficeRadioGroup1->setObjectName("AdvOfficeRadioGroup1");
    auto* grid = new QGridLayout(AdvOfficeRadioGroup1);
    radios = new QButtonGroup(this);
    for (std::size_t i = 0; i < orders.size(); ++i) {
        auto* b = new QRadioButton(QString::fromStdString(orders[i]), AdvOfficeRadioGroup1);
        b->setObjectName(QString("rbOrder%1").arg(i));
        // The id is the position in orders, so checkedId can serve as the index directly; without
        // an explicit id the group would hand out negative ones.
        radios->addButton(b, int(i));
        // Index 3 goes to row 1, column 1.
        grid->addWidget(b, int(i) / 2, int(i) % 2); // two columns
    }
    // With an empty list there is no button 0, and nothing is checked.
    if (QAbstractButton* first = radios->button(0))
        first->setChecked(true);
    layout->addWidget(AdvOfficeRadioGroup1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AdvMetroButton2 = new QPushButton("OK", this);
    AdvMetroButton2->setObjectName("AdvMetroButton2");
    // An auto-default button that has the focus would take Enter as a click and so accept the form
    // before keyPressEvent sees the key.
    AdvMetroButton2->setAutoDefault(false);
    connect(AdvMetroButton2, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(AdvMetroButton2);
    layout->addLayout(buttons);
    setSizeGripEnabled(false);
}

void TChooseDia::done(int result)
{
    // checkedId is itself -1 when no button is checked, so OK with an empty list also gives -1.
    // Selected is set before the base call because that call emits the signals on which a caller
    // may read it.
    Selected = result == QDialog::Accepted ? radios->checkedId() : -1;
    QDialog::done(result);
}

void TChooseDia::keyPressEvent(QKeyEvent* event)
{
    // Enter closes the form on its release, not as OK.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TChooseDia::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        reject();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

} // namespace ardeno::platform
