#pragma once
// The push buttons of a dialog's button row.

#include <QObject>
#include <QPushButton>

class QBoxLayout;

namespace ardeno::platform {

// A push button appended to a button row; Enter presses it only when it is made the default.
QPushButton* rowButton(QWidget* owner, QBoxLayout* row, const QString& caption, const char* name);

// The same, running handler in the owner's context on a click.
template <class Handler>
QPushButton* rowButton(QWidget* owner, QBoxLayout* row, const QString& caption, const char* name, Handler handler)
{
    QPushButton* b = rowButton(owner, row, caption, name);
    QObject::connect(b, &QPushButton::clicked, owner, handler);
    return b;
}

} // namespace ardeno::platform
