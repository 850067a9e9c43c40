/*
 * Turns an AxisTypeQuery into a modal dialog and the user's choice back into an AxisTypeAnswer.
 * The constructor builds the x and y choices through radioGroup, which uses an item's position as
 * its button id, so the checked id that answer() reads is an index into the query's own list.
 * Apply and Cancel end the dialog through accept and reject. Read answer() after that, since it
 * takes the outcome from result().
 */
#include "platform/AxisQueryDialog.h"

#include "platform/Colors.h"

#include "core/Options.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ardeno::platform {

namespace {

QString qtext(std::string_view s)
{
    // The view need not end in a null character, so its length is passed along with the pointer.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A radio group of the items in columns of at most eight, with item `selected` checked.
QButtonGroup* radioGroup(QGroupBox* box, const std::vector<std::string>& items, int selected)
{
    auto* group = new QButtonGroup(box);
    auto* grid = new QGridLayout(box);
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(QString::fromStdString(items[i]), box);
        // The name joins the box's own name and the index, as in RXAchse0, so the box must be
        // named before this call.
        button->setObjectName(box->objectName() + QString::number(i));
        group->addButton(button, static_cast<int>(i));
        // Fills column by column: item 10 lands in row 10 % 8 = 2 of column 10 / 8 = 1.
        grid->addWidget(button, static_cast<int>(i % 8), static_cast<int>(i / 8));
        // An index outside the list leaves the whole group unchecked, and checkedId() then gives
        // -1.
        button->setChecked(static_cast<int>(i) == selected);
    }
    return group;
}

} // namespace

TAchsenFrageDia::TAchsenFrageDia(const AxisTypeQuery& query, QWidget* parent) : QDialog(parent)
{
    setObjectName("TAchsenFrageDia");
    setWindowTitle(qtext(AxisQueryCaption));
    setModal(true);

    auto* label1 = new QLabel(QString::fromStdString(query.fileLabel), this);
    label1->setObjectName("Label1");
    auto* label2 = new QLabel(QString::fromStdString(query.pathLabel), this);
    label2->setObjectName("Label2");

    auto* xBox = new QGroupBox(qtext(AxisQueryXGroup), this);
    xBox->setObjectName("RXAchse");
    xGroup_ = radioGroup(xBox, query.xItems, query.xIndex);
    auto* yBox = new QGroupBox(qtext(AxisQueryYGroup), this);
    yBox->setObjectName("RYAchse");
    yGroup_ = radioGroup(yBox, query.yItems, query.yIndex);

    sameForAll_ = new QCheckBox(qtext(AxisQuerySameForAll), this);
    sameForAll_->setObjectName("cbSameForAll");
    sameForAll_->setChecked(query.sameForAll);

    auto* apply = new QPushButton(qtext(AxisQueryApply), this);
    apply->setObjectName("AdvMetroButton2");
    apply->setDefault(true);
    auto* cancel = new QPushButton(qtext(AxisQueryCancel), this);
    cancel->setObjectName("AdvMetroButton1");
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* groups = new QHBoxLayout;
    groups->addWidget(xBox);
    groups->addWidget(yBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addWidget(label2);
    layout->addLayout(groups);
    layout->addWidget(sameForAll_);
    layout->addLayout(buttons);

    // The dark application styles (Office 2016 Black, Office 2019 Black).
    const int style = options().AppStyle;
    if (style == 9 || style == 12) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, toQColor(0x222222));
        pal.setColor(QPalette::Button, toQColor(0x222222));
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            pal.setColor(role, toQColor(0xC0C0C0));
        setPalette(pal);
        setAutoFillBackground(true);
    }
}

AxisTypeAnswer TAchsenFrageDia::answer() const
{
    // The indexes are filled in after Cancel as well, so look at the first field before using
    // them.
    return AxisTypeAnswer{result() == QDialog::Accepted, xGroup_->checkedId(), yGroup_->checkedId(),
                          sameForAll_->isChecked()};
}

} // namespace ardeno::platform
