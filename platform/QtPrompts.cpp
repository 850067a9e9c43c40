/*
 * Shows the core's prompts as modal Qt dialogs and converts the answers back to standard-library
 * types. Each prompt blocks its caller in a nested event loop until the dialog closes, so other
 * events are handled meanwhile. The open and save prompts share one routine, and every dialog gets
 * its parent from parentWidget(). A cancelled prompt has its own answer: -1 from the message box
 * of choices, no value for a text or font, and an empty list of file names.
 */
#include "platform/QtPrompts.h"

#include "platform/AxisQueryDialog.h"
#include "platform/ChooseDataOptionDialog.h"
#include "platform/ChooseSpectrumDialog.h"
#include "platform/Colors.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QVBoxLayout>

#include <algorithm>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ardeno::platform {

// The QPointer turns null when the parent is destroyed, so the active window then takes its place.
// That can be null too, which gives a dialog without a parent.
QWidget* QtPrompts::parentWidget() const
{
    return parent_ ? parent_.data() : QApplication::activeWindow();
}

void QtPrompts::showMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), QString::fromStdString(text),
                    QMessageBox::Ok, parentWidget());
    box.exec();
}

void QtPrompts::showError(const std::string& text)
{
    QMessageBox::critical(parentWidget(), QApplication::applicationDisplayName(), QString::fromStdString(text));
}

bool QtPrompts::askYesNo(const std::string& text, bool defaultAnswer)
{
    const auto answer = QMessageBox::question(parentWidget(), QApplication::applicationDisplayName(),
                                              QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                                              defaultAnswer ? QMessageBox::Yes : QMessageBox::No);
    // Anything but Yes counts as No, so dismissing the box never agrees, even when Yes is the
    // default.
    return answer == QMessageBox::Yes;
}

int QtPrompts::askChoice(const std::string& title, const std::string& text, const std::vector<std::string>& options,
                         int defaultIndex)
{
    // The title picks the dialog: this one title gets the spectrum chooser, any other the message
    // box with a button per option.
    if (title == ChooseSpectrumTitle) {
        TAuswDia dialog(options, defaultIndex, parentWidget());
        dialog.exec();
        return dialog.Selected;
    }
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::NoButton, parentWidget());
    // Kept in the order of the options, because the box arranges its buttons by role and platform.
    // The position here is the answer: the second of three options returns 1.
    std::vector<QAbstractButton*> buttons;
    for (const auto& o : options)
        buttons.push_back(box.addButton(QString::fromStdString(o), QMessageBox::AcceptRole));
    box.addButton(QMessageBox::Cancel);
    // The test for a negative index must come before the cast, which would turn -1 into a huge
    // number. An index out of range leaves the choice of default button to Qt.
    if (defaultIndex >= 0 && static_cast<std::size_t>(defaultIndex) < buttons.size())
        box.setDefaultButton(static_cast<QPushButton*>(buttons[static_cast<std::size_t>(defaultIndex)]));
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    // Cancel and closing the box end here, since neither matches an option's button.
    return -1;
}

int QtPrompts::askDataOption(const std::string& fileLabel, const std::vector<std::string>& orders)
{
    TChooseDia dialog(QString::fromStdString(fileLabel), orders, parentWidget());
    dialog.exec();
    return dialog.Selected;
}

std::optional<std::string> QtPrompts::askText(const std::string& title, const std::string& prompt,
                                              const std::string& defaultText)
{
    // Tells an accepted empty text from a cancelled dialog, as both can give an empty string.
    bool ok = false;
    const QString value = QInputDialog::getText(parentWidget(), QString::fromStdString(title),
                                                QString::fromStdString(prompt), QLineEdit::Normal,
                                                QString::fromStdString(defaultText), &ok);
    if (!ok)
        return std::nullopt;
    return value.toStdString();
}

AxisTypeAnswer QtPrompts::askAxisTypes(const AxisTypeQuery& query)
{
    TAchsenFrageDia dialog(query, parentWidget());
    dialog.exec();
    return dialog.answer();
}

namespace {

// Runs the dialog for opening files, picking folders or saving; save is tested first, so
// pickFolders has no effect on a save.
FileDialogAnswer runFileDialog(QWidget* parent, const FileDialogQuery& query, bool save)
{
    QString folder = QString::fromStdString(query.folder);
    // A folder that no longer exists is dropped, which leaves the starting place to Qt.
    if (!folder.isEmpty() && !QDir(folder).exists())
        folder.clear();
    QFileDialog dialog(parent, QString::fromStdString(query.caption), folder, QString::fromStdString(query.filter));
    dialog.setObjectName(QString::fromStdString(query.objectName));
    dialog.setSizeGripEnabled(true);
    // Qt's own dialog matches the file types without regard to case ("*.asc" lists "A.ASC");
    // a desktop's dialog may not.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!query.fileName.empty())
            dialog.selectFile(QString::fromStdString(query.fileName));
    } else if (query.pickFolders) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        // Several files can be picked, so the answer may hold more than one name.
        dialog.setFileMode(QFileDialog::ExistingFiles);
    }
    const QStringList filters = dialog.nameFilters();
    // The index counts the filter entries from 0: with three entries, 2 selects the last and 3
    // leaves the dialog's own selection.
    if (query.filterIndex >= 0 && query.filterIndex < filters.size())
        dialog.selectNameFilter(filters[query.filterIndex]);
    FileDialogAnswer answer;
    // Set before the dialog runs, so a cancelled one hands back the caller's filter entry with no
    // file names.
    answer.filterIndex = query.filterIndex;
    if (dialog.exec() != QDialog::Accepted)
        return answer;
    for (const QString& f : dialog.selectedFiles())
        answer.fileNames.push_back(f.toStdString());
    answer.filterIndex = int(filters.indexOf(dialog.selectedNameFilter()));
    return answer;
}

} // namespace

FileDialogAnswer QtPrompts::askOpenFileNames(const FileDialogQuery& query)
{
    return runFileDialog(parentWidget(), query, false);
}

FileDialogAnswer QtPrompts::askSaveFileName(const FileDialogQuery& query)
{
    return runFileDialog(parentWidget(), query, true);
}

std::optional<FontChoice> QtPrompts::askFont(const FontChoice& font)
{
    // Qt's font selection with a colour button below it, as one dialog.
    QDialog dialog(parentWidget());
    dialog.setObjectName("SetFont");
    dialog.setWindowTitle("Font");
    auto* layout = new QVBoxLayout(&dialog);
    auto* fonts = new QFontDialog(&dialog);
    // A QFontDialog is a window of its own even with a parent; the plain widget flag lets it sit
    // inside this dialog's layout.
    fonts->setWindowFlags(Qt::Widget);
    // Its own buttons are left out, so the single OK and Cancel pair below decides on font and
    // colour together.
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // QFont needs a point size above 0, so a stored 0 is shown as 1.
    QFont initial(QString::fromStdString(font.name), std::max(1, font.size));
    initial.setBold(font.bold);
    initial.setItalic(font.italic);
    initial.setUnderline(font.underline);
    initial.setStrikeOut(font.strikeOut);
    fonts->setCurrentFont(initial);
    layout->addWidget(fonts);
    // The handlers below refer to this local variable, so it has to live until exec() returns.
    QColor colour = toQColor(static_cast<TColor>(font.color));
    auto* colourButton = new QPushButton("Colour...", &dialog);
    colourButton->setObjectName("FontColour");
    const auto showColour = [colourButton, &colour] {
        colourButton->setStyleSheet(QString("QPushButton { color: %1; }").arg(colour.name()));
    };
    showColour();
    QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
        const QColor chosen = QColorDialog::getColor(colour, &dialog);
        // A cancelled colour dialog returns an invalid colour; the earlier one is then kept.
        if (chosen.isValid()) {
            colour = chosen;
            showColour();
        }
    });
    layout->addWidget(colourButton, 0, Qt::AlignLeft);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QFont chosen = fonts->currentFont();
    // Starts from the caller's font, so a field that is not set below keeps its value.
    FontChoice answer = font;
    answer.name = chosen.family().toStdString();
    // pointSize() is -1 for a font sized in pixels; the caller's size is used then.
    answer.size = chosen.pointSize() > 0 ? chosen.pointSize() : font.size;
    answer.color = static_cast<int>(fromQColor(colour));
    answer.bold = chosen.bold();
    answer.italic = chosen.italic();
    answer.underline = chosen.underline();
    answer.strikeOut = chosen.strikeOut();
    return answer;
}

} // namespace ardeno::platform
