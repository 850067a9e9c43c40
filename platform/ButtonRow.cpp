/*
 * Creates a button owned by the given widget, turns off auto-default and appends it to the row.
 */
#include "platform/ButtonRow.h"

#include <QBoxLayout>

namespace ardeno::platform {

QPushButton* rowButton(QWidget* owner, QBoxLayout* row, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(name);
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

} // namespace ardeno::platform
