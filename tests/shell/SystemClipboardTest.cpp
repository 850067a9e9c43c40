// The real X clipboard: another program (xclip) owns a table that Ctrl+V pastes, and reads
// back the table that Ctrl+Alt+C copies. These tests need an X server; CTest runs them under
// Xvfb with the xcb platform, and they skip on the offscreen platform.

#include "ShellFixture.h"

#include "core/Undo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace ardeno;

namespace {

class SystemClipboard : public test::ShellFixture {
protected:
    QString xclip;

    void SetUp() override
    {
        ShellFixture::SetUp();
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server (runs under Xvfb)";
        xclip = QStandardPaths::findExecutable("xclip");
        if (xclip.isEmpty())
            GTEST_SKIP() << "xclip is not installed";
    }

    // Runs xclip while this program keeps answering the X server, as it must when it owns
    // the clipboard that xclip reads.
    QByteArray runXclip(const QStringList& args, const QByteArray& input = {})
    {
        QProcess p;
        p.start(xclip, args);
        if (!input.isEmpty()) {
            p.write(input);
            p.closeWriteChannel();
        }
        for (int waited = 0; p.state() != QProcess::NotRunning && waited < 60000; waited += 20)
            QTest::qWait(20);
        EXPECT_EQ(p.state(), QProcess::NotRunning) << "xclip did not finish";
        return p.readAllStandardOutput();
    }

    // Shown and made the active window; Xvfb has no window manager to activate it.
    TMainWin& showWindow()
    {
        create();
        win->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        QApplication::setActiveWindow(win.get());
        return *win;
    }
};

TEST_F(SystemClipboard, CtrlVPastesTheTableAnotherProgramOwns)
{
    showWindow();
    fill(view(), 1);
    win->DetectCurrentview();
    runXclip({"-selection", "clipboard", "-i"}, "400\t1\t2\n401\t2\t3\n402\t3\t4\n403\t4\t5\n404\t5\t6\n");
    // The clipboard now belongs to xclip's background process.
    for (int waited = 0; !QGuiApplication::clipboard()->text().startsWith("400") && waited < 60000; waited += 50)
        QTest::qWait(50);
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(view().Spektren.size(), 3u);
    EXPECT_EQ(view().Spektren[1]->AnzahlWerte, 5);
    EXPECT_EQ(view().Spektren[1]->Text1, "from clipboard (2)");
    EXPECT_EQ(view().Spektren[2]->Text1, "from clipboard (3)");
    EXPECT_EQ(view().SpectraChart->seriesCount(), 3);
}

TEST_F(SystemClipboard, CtrlAltCCopiesATableAnotherProgramReads)
{
    showWindow();
    fill(view(), 2);
    win->DetectCurrentview();
    key(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    const QByteArray text = runXclip({"-selection", "clipboard", "-o"});
    EXPECT_TRUE(text.startsWith("\ts0\ts1\t\r\nWavelength [nm]\tAbsorbance\tAbsorbance\t\r\n400.000\t0\t0\t\r\n"))
        << text.left(120).toStdString();
    EXPECT_EQ(text.count("\r\n"), 2 + 9);
}

} // namespace
