/*
 * A line edit whose trailing icon runs browse, which starts at the folder now in the text.
 */
#include "platform/FolderEdit.h"

#include <QAction>
#include <QFileDialog>
#include <QStyle>

namespace ardeno::platform {

FolderEdit::FolderEdit(const QString& name, QWidget* parent) : QLineEdit(parent)
{
    setObjectName(name);
    QAction* pick = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    pick->setObjectName(name + "Browse");
    connect(pick, &QAction::triggered, this, &FolderEdit::browse);
}

void FolderEdit::browse()
{
    // The field's tool tip doubles as the caption of the folder dialog.
    const QString folder = QFileDialog::getExistingDirectory(this, toolTip(), text());
    // A cancelled dialog returns an empty string, and the text stays.
    if (!folder.isEmpty())
        setText(folder);
}

} // namespace ardeno::platform
