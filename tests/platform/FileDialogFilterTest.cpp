// The file dialogs' filters: readable lower-case patterns, and the program's own dialog
// lists files whose extension is written in another case.

#include "platform/FileDialogFilter.h"
#include "platform/QtPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace ardeno;

TEST(FileDialogFilter, PatternsShowInLowerCaseOnceEach)
{
    struct Case {
        const char* description;
        const char* patterns;
        const char* shown;
    };
    // A pattern already named in the description is not added again, as with *.spc. The
    // description with (*.*) does not name its patterns, so they follow in a second bracket.
    // "*.asc;*.ASC;*.Txt" gives *.asc once, then *.txt.
    const Case cases[] = {
        {"THERMO GRAMS (*.spc)", "*.SPC", "THERMO GRAMS (*.spc)"},
        {"ASCII", "*.asc;*.ASC;*.Txt", "ASCII (*.asc *.txt)"},
        {"all spectral files (*.*)", "*.csv;*.NGS", "all spectral files (*.*) (*.csv *.ngs)"},
        {"Ocean files", "*.ProcSpec", "Ocean files (*.procspec)"},
    };
    for (const Case& c : cases) {
        const QString entry = fileDialogFilterEntry(c.description, c.patterns);
        EXPECT_EQ(entry, c.shown) << c.description;
        // A '[' would mean a character class such as [aA] is showing in the filter text.
        EXPECT_FALSE(entry.contains('[')) << c.description;
    }
    // Descriptions and patterns alternate between the pipes, so four fields make two entries,
    // joined by Qt's ";;".
    EXPECT_EQ(pipeFilterToQt("ASCII|*.ASC|Galactic (*.spc)|*.SPC"), "ASCII (*.asc);;Galactic (*.spc)");
    for (const QString& entry : spectrumOpenFilter().split(";;"))
        EXPECT_FALSE(entry.contains('[')) << entry.toStdString();
}

// The open dialog the user sees lists "DATA.ASC" and "b.asc" under "*.asc", and not a text file.
TEST(FileDialogFilter, TheOpenDialogMatchesExtensionsInAnyCase)
{
    QTemporaryDir dir;
    for (const char* name : {"DATA.ASC", "b.asc", "notes.txt"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList listed;
    bool seen = false;
    // Runs inside the dialog's event loop, since askOpenFileNames blocks until the dialog closes.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Returning here leaves seen false, which the test reports after the prompt has come back.
        if (!dialog)
            return;
        seen = true;
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (model) {
            const QModelIndex root = model->index(dir.path());
            // The model reads the folder on a thread of its own.
            ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) >= 2; }, 60000));
            for (int i = 0; i < model->rowCount(root); ++i)
                listed << model->fileName(model->index(i, 0, root));
        }
        // Rejecting ends the wait in askOpenFileNames and makes it return no file names.
        dialog->reject();
    });
    platform::QtPrompts prompts;
    FileDialogQuery q;
    q.objectName = "OpenSpek";
    q.caption = "Open";
    q.folder = dir.path().toStdString();
    q.filter = pipeFilterToQt("ASCII|*.asc").toStdString();
    EXPECT_TRUE(prompts.askOpenFileNames(q).fileNames.empty());
    ASSERT_TRUE(seen);
    // Sorting makes the comparison independent of the model's row order. Capitals sort before
    // small letters, so DATA.ASC comes first.
    listed.sort();
    EXPECT_EQ(listed, QStringList({"DATA.ASC", "b.asc"}));
}
