// What reaches the main window from outside and from the keyboard: command keys and the
// gate in front of them, files handed over by a second start or dropped, Escape, and the
// timers of acquisition views.

#include "ShellFixture.h"

#include "acquisition/AcquisitionFrame.h"
#include "acquisition/AseqDriver.h"
#include "core/EventPump.h"
#include "formats/OpenPipeline.h"
#include "platform/ribbon/ViewPager.h"
#include "platform/ribbon/Ribbon.h"
#include "shell/Commands.h"
#include "shell/FileOpen.h"

#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using namespace ardeno;

namespace {

using Reachability = test::ShellFixture;

TEST_F(Reachability, CtrlWOverTheChartClosesTheViewAndLeavingItClosesTheGate)
{
    TMainWin& w = createShown();
    w.CreateViewPage(ViewKind::Spectra);
    ASSERT_EQ(w.AdvOfficePager1->pageCount(), 2);

    key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(w.AdvOfficePager1->pageCount(), 1) << "the key over the chart closes the view";

    leave(view());
    EXPECT_FALSE(coreSettings().ShortcutsEnabled);
    QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(w.AdvOfficePager1->pageCount(), 1) << "away from the chart the key does nothing";

    // The chart taking the focus opens the gate as the mouse does.
    view().SpectraChart->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(coreSettings().ShortcutsEnabled);
}

TEST_F(Reachability, KeysTypedIntoFieldsRunNoCommand)
{
    TMainWin& w = createShown();
    fill(view(), 3);
    w.CreateViewPage(ViewKind::Spectra);
    w.AdvOfficePager1->setActivePage(w.AdvOfficePager1->page(0));

    // A field of the main window: the peak-label bar's threshold.
    key(Qt::Key_F4);
    ASSERT_TRUE(w.aosbPeakLabels->isVisible());
    w.asePeakSchwelle->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(coreSettings().ShortcutsEnabled);
    QTest::keyClick(w.asePeakSchwelle, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(w.asePeakSchwelle, Qt::Key_Delete);
    EXPECT_EQ(w.AdvOfficePager1->pageCount(), 2);
    EXPECT_EQ(view().Spektren.size(), 3u);

    // A dialog's edit field.
    QDialog dialog(&w);
    auto* edit = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(edit);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(coreSettings().ShortcutsEnabled);
    QTest::keyClicks(edit, "w");
    QTest::keyClick(edit, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "w");
    EXPECT_EQ(w.AdvOfficePager1->pageCount(), 2);
}

TEST_F(Reachability, DroppedFilesOpenInNameOrderAndMissingOnesAreNamed)
{
    TMainWin& w = create();
    const std::string b = writeTqd("b.tqd", 2), a = writeTqd("a.tqd", 1);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(b)), QUrl::fromLocalFile(QString::fromStdString(a)),
                  QUrl::fromLocalFile(QString::fromStdString(path("gone.tqd")))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the window takes files";
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    ASSERT_EQ(view().Spektren.size(), 3u);
    EXPECT_EQ(view().Spektren[0]->Text1.str(), "a.tqd 0");
    EXPECT_EQ(view().SpectraChart->seriesCount(), 3);
    EXPECT_TRUE(w.path.isEmpty());
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], path("gone.tqd") + ": file not found");
}

TEST_F(Reachability, AFolderGivenAsAFileIsNamedAsAFolder)
{
    TMainWin& w = create();
    const std::string folder = path("spectra.csv");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    w.path = {QString::fromStdString(folder)};
    ActionFileOpenExecute(w);
    EXPECT_TRUE(view().Spektren.empty());
    EXPECT_EQ(prompts->shown, (std::vector<std::string>{folder + ": " + FolderNotFileText}));
}

struct BadFile {
    const char* name;
    const char* fileName;
    QByteArray content; // empty: an own list file of two spectra cut short
    const char* reason; // what the message says after the file's name
};

class BadFiles : public test::ShellFixture, public ::testing::WithParamInterface<BadFile> {};

// Each file that gives nothing is named in the message with the reason; the reader's own
// text is kept.
TEST_P(BadFiles, AreNamedWithTheirReason)
{
    const BadFile& c = GetParam();
    TMainWin& w = create();
    QByteArray content = c.content;
    if (content.isEmpty()) {
        QFile whole(QString::fromStdString(writeTqd("whole.tqd", 2)));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        content = whole.readAll();
        content.chop(20);
    }
    QFile f(QString::fromStdString(path(c.fileName)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    w.path = {QString::fromStdString(path(c.fileName))};
    ActionFileOpenExecute(w);
    EXPECT_EQ(view().SpectraChart->seriesCount(), static_cast<int>(view().Spektren.size()));
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0].rfind(path(c.fileName), 0), 0u) << prompts->shown[0];
    EXPECT_NE(prompts->shown[0].find(c.reason), std::string::npos) << prompts->shown[0];
}

const BadFile badFiles[] = {
    {"UnknownExtension", "notes.xyz", "1,2\n3,4\n", UnknownFileTypeText},
    {"BinaryNamedCsv", "binary.csv", QByteArray("\x00\x01\x02\xff\xfe\x00\x10", 7), "List index out of bounds"},
    {"HeaderOnlyCsv", "header.csv", "wavelength,intensity\n", "List index out of bounds"},
    {"TruncatedOwnListFile", "cut.tqd", {}, "the file ends before its content does (cut short, damaged or of another format): Stream read error"},
    {"NumberThatDoesNotConvert", "bad.csv", "nm,a\n400,1\n401,2\n402,x7\n403,4\n",
     "a number in the file cannot be read: 'x7' is not a valid floating point value"},
    // A reader's own message without the file's name gets it in front.
    {"AnotherMakersSpe", "other.spe", QByteArray(3100, 'x'), "\r\n\r\nWrong File Format!"},
    {"UnknownSpcFormat", "odd.spc", QByteArray(1024, '\xAE'), "not an SPC file this program can read"},
};
INSTANTIATE_TEST_SUITE_P(Files, BadFiles, ::testing::ValuesIn(badFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The simulated ASEQ spectrometer of the Brimwell edition: a second start's "acquire" takes
// one spectrum and saves it; the timers drive an acquisition page.
class AcquisitionHandOver : public test::ShellFixture {
protected:
    TFrameAcquisition* connect()
    {
        create();
        EXPECT_NE(win->CreateViewPage(ViewKind::Acquisition), nullptr);
        TFrameAcquisition* frame = test::connectAseq(*win);
        EXPECT_NE(frame, nullptr);
        return frame;
    }
};

TEST_F(AcquisitionHandOver, AcquireTakesOneSpectrumAndSavesItWithoutOpeningAnything)
{
    TFrameAcquisition* frame = connect();
    frame->Measurement->AcquisitionMode = 3;
    const std::string out = path("out.tqd");
    win->WMOpenCommandLine({"-acquire", QString::fromStdString(out)});
    EXPECT_EQ(frame->Measurement->AcquisitionMode, 0) << "a single shot";
    EXPECT_FALSE(frame->Measurement->Acquiring);
    EXPECT_EQ(win->savepath.toStdString(), out);
    EXPECT_TRUE(win->path.isEmpty());
    const SpekList saved = LoadSpectrumListFromFile(out);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->AnzahlWerte, frame->acqu_frame->Spektren[0]->AnzahlWerte);
    EXPECT_TRUE(prompts->shown.empty());

    // Any format of the save dispatcher; a name it cannot write is named in a message.
    win->WMOpenCommandLine({"-acquire", QString::fromStdString(path("out.csv"))});
    EXPECT_EQ(LoadSpectrumListFromFile(path("out.csv")).size(), 1u);
    win->WMOpenCommandLine({"-acquire", QString::fromStdString(path("out.xyz"))});
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_NE(prompts->shown[0].find(path("out.xyz")), std::string::npos);
}

TEST_F(AcquisitionHandOver, TheAcquisitionTimerAcquiresOnlyOnItsPage)
{
    TFrameAcquisition* frame = connect();
    SpekList& live = frame->acqu_frame->Spektren;
    win->AcquisitionTimer->setInterval(5);
    win->AcquisitionTimer->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !live.empty(); }, 60000));
    QTest::qWait(60);
    ASSERT_EQ(live.size(), 1u) << "the live curve, updated in place on each event";
    // A new reading rewrites the live curve; a mark on its values shows whether one came.
    live[0]->OrdinatenWerte[0] = -12345;
    EXPECT_TRUE(QTest::qWaitFor([&] { return live[0]->OrdinatenWerte[0] != -12345; }, 60000));
    ASSERT_EQ(live.size(), 1u);

    // On another page the timer does nothing.
    win->AdvOfficePager1->setActivePage(win->AdvOfficePager1->page(0));
    live[0]->OrdinatenWerte[0] = -12345;
    QTest::qWait(40);
    EXPECT_EQ(live[0]->OrdinatenWerte[0], -12345);
    win->AcquisitionTimer->stop();
    EXPECT_FALSE(win->StatusTimer->isActive()) << "stopped when the page was left";
}

TEST_F(Reachability, EscapeDuringAWaitForARangeEndsIt)
{
    TMainWin& w = createShown();
    fill(view(), 2);
    eventPump().delay = [](int ms) { QTest::qWait(ms); }; // the program's nested event loop
    QTimer::singleShot(30, &w, [&w] { QTest::keyClick(&w, Qt::Key_Escape); });
    EXPECT_EQ(waitForMouseRange(w, &view(), 1, " drag", 10), RangeWait::Cancelled);
    eventPump() = {};
}

} // namespace
