#pragma once
// A text field for a folder with a button at its end that picks one in a folder dialog.

#include <QLineEdit>

namespace ardeno::platform {

class FolderEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FolderEdit(const QString& name, QWidget* parent = nullptr);
    // Opens the folder dialog as the button does; the chosen folder becomes the text.
    void browse();
};

} // namespace ardeno::platform
