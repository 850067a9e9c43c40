// Spectra from pictures and from the still-picture camera on the main window as the program
// creates it: "Spectrum from image...", "load pic", the ROI dragged with the mouse, the
// options, and the camera chosen, connected and read from the Acquire tab.

#include "ShellFixture.h"

#include "acquisition/WebcamSnapshot.h"
#include "platform/Camera.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonControls.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>

using namespace ardeno;

namespace {

// A grey picture whose pixel at column c, row r (1-based) is (c + r) div 2.
QImage ramp(int width, int height)
{
    // The value grows along columns and rows, so a ROI shifted either way gives other means. The
    // largest value for 200 x 120 is (200 + 120) / 2 = 160, well below saturation.
    QImage image(width, height, QImage::Format_RGB32);
    for (int r = 1; r <= height; ++r)
        for (int c = 1; c <= width; ++c) {
            const int v = (c + r) / 2;
            // QImage counts pixels from 0, the formula from 1.
            image.setPixel(c - 1, r - 1, qRgb(v, v, v));
        }
    return image;
}

// Column means of columns left..right over rows top..bottom, computed pixel by pixel.
std::vector<double> columnMeans(const QImage& image, int left, int right, int top, int bottom)
{
    // Both ends are included: columns 50 to 150 over rows 50 to 70 give 101 means of 21 pixels
    // each. For column 50 of the ramp the sum is 1150 and the mean about 54.76.
    std::vector<double> means;
    for (int c = left; c <= right; ++c) {
        double sum = 0;
        for (int r = top; r <= bottom; ++r) {
            const QRgb p = image.pixel(c - 1, r - 1);
            // The grey value is a whole number, cut off and not rounded: (10 + 20 + 254) / 3 gives
            // 94. Sums of whole numbers are exact in a double, which lets the tests compare the
            // vectors with == and no tolerance.
            sum += (qRed(p) + qGreen(p) + qBlue(p)) / 3;
        }
        means.push_back(sum / (bottom - top + 1));
    }
    return means;
}

// Joins the main window and the picture form. Pictures are written to files, handed to the form
// through a queued answer of the file dialog, and their spectrum is read back as the last one of
// the view. Mouse events go straight to the form's image, in the image's own coordinates.
class Webcam : public test::LiveShellFixture {
protected:
    // The form is dereferenced unchecked, so each test creates the main window before its first
    // call.
    TfrmScreenshot& form() { return *frmScreenshot(); }
    std::string picture(const std::string& name, const QImage& image, const char* format = "PNG")
    {
        // The format is given apart from the name, so a file can carry an ending that does not
        // match its content.
        EXPECT_TRUE(image.save(QString::fromStdString(path(name)), format));
        return path(name);
    }
    std::string bytes(const std::string& name, const QByteArray& content)
    {
        // The file is closed when f goes out of scope, so the content is complete on disk before
        // the caller loads it.
        QFile f(QString::fromStdString(path(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path(name);
    }
    // "Spectrum from image..." on a view holding one spectrum.
    void openForm()
    {
        create();
        // This one spectrum is why the tests expect two after a picture is loaded, and still two
        // after each recomputation.
        fill(view(), 1);
        win->SetRibbons();
        ASSERT_TRUE(action("ActionSpectrumFromImage")->isEnabled());
        action("ActionSpectrumFromImage")->trigger();
        ASSERT_NE(frmScreenshot(), nullptr);
        EXPECT_TRUE(form().isVisible());
    }
    void load(const std::string& file)
    {
        // The answer has to be queued before the click, since the click itself asks for the file.
        prompts->fileAnswers.push_back({{file}, 0});
        form().AdvMetroButton1->click();
    }
    void mouse(QEvent::Type type, QPoint at)
    {
        // Qt tells the button that caused an event from the buttons held after it: a move has no
        // cause but the left button held, while a release is caused by the left button and leaves
        // none held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), form().Image_Webcam->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        // sendEvent returns only after the widget has handled the event, so a check can follow at
        // once.
        QApplication::sendEvent(form().Image_Webcam, &e);
    }
    void drag(QPoint from, QPoint to)
    {
        // With from equal to to, the sequence is a plain click. Otherwise the pointer passes a
        // point halfway, for example (165, 85) between (150, 70) and (180, 100).
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, (from + to) / 2);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }
    const Spek_Type& last() { return *view().Spektren.back(); }
};

} // namespace

TEST_F(Webcam, APictureGivesASpectrumThatFollowsItsDraggedRoi)
{
    openForm();
    EXPECT_EQ(form().windowTitle(), "webcam spectrum image");
    EXPECT_TRUE(form().cbUseROI->isChecked());
    // For 200 x 120 the starting ROI spans columns 50 to 150 and rows 50 to 70, the numbers that
    // the later drags start from.
    const QImage image = ramp(200, 120);
    load(picture("lamp.png", image));
    ASSERT_EQ(prompts->fileDialogs.size(), 1u);
    EXPECT_EQ(prompts->fileDialogs[0].caption, "Load spectrum image file");
    EXPECT_EQ(prompts->fileDialogs[0].objectName, "OpenSpek");

    ASSERT_EQ(view().Spektren.size(), 2u);
    // The address is kept to show further down that a changed ROI updates this same object.
    const Spek_Type* spectrum = &last();
    EXPECT_EQ(spectrum->Typ, 85);
    EXPECT_EQ(spectrum->Text1, "spectrum created from: lamp.png");
    // The ROI starts 50 pixels inside the picture's edges.
    EXPECT_EQ(spectrum->OrdinatenWerte, columnMeans(image, 50, 150, 50, 70));
    EXPECT_EQ(spectrum->xachse, xunit::Pixel);
    EXPECT_EQ(view().Achsen.XTyp, xunit::Pixel);
    EXPECT_EQ(view().SpectraChart->seriesCount(), 2);
    EXPECT_EQ(form().lBlue->text(), "OK");

    // A click into the ROI selects it; its corner B then drags to (180, 100).
    drag(QPoint(100, 60), QPoint(100, 60));
    EXPECT_EQ(form().GraphicsList->SelectedFigureCount(), 1);
    // The press lands exactly on corner B; corner A stays at (50, 50).
    drag(QPoint(150, 70), QPoint(180, 100));
    ASSERT_EQ(view().Spektren.size(), 2u) << "the picture's spectrum is recomputed, not added";
    EXPECT_EQ(&last(), spectrum);
    EXPECT_EQ(spectrum->OrdinatenWerte, columnMeans(image, 50, 180, 50, 100));
    // Moving the whole ROI by (-20, +10).
    drag(QPoint(100, 60), QPoint(80, 70));
    // (50, 50) to (180, 100) becomes (30, 60) to (160, 110): the size is kept, and the ROI still
    // lies inside the picture.
    EXPECT_EQ(spectrum->OrdinatenWerte, columnMeans(image, 30, 160, 60, 110));
    // A picture of the form for a look by eye, when ARDENO_SCREENSHOT_DIR names a folder.
    if (const QString dir = qEnvironmentVariable("ARDENO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(form().grab().save(dir + "/webcam_form.png"));
    }
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
}

TEST_F(Webcam, OptionsRecomputeThePicturesSpectrum)
{
    openForm();
    const QImage image = ramp(200, 120);
    load(picture("lamp.png", image));
    std::vector<double> expected = columnMeans(image, 50, 150, 50, 70);

    form().cbFlipSpectrum->click();
    // The expected means are only reversed, not computed anew: the flip changes the order of the
    // values and nothing else.
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(last().OrdinatenWerte, expected);

    form().cbWlRange->click();
    EXPECT_TRUE(form().eStartWl->isEnabled());
    form().eStartWl->setValue(400);
    EXPECT_EQ(last().xachse, xunit::Pixel) << "one end of the range is not yet set";
    form().eEndWl->setValue(500);
    EXPECT_EQ(last().xachse, xunit::Nanometer);
    EXPECT_EQ(last().StartX, 400);
    // 101 columns span 100 steps, so 400 to 500 gives (500 - 400) / 100 = 1 per point.
    EXPECT_DOUBLE_EQ(last().dX, 1);
    EXPECT_EQ(view().Achsen.XTyp, xunit::Nanometer);

    form().cbUseROI->click(); // the whole picture
    // Without the ROI there is one point for each of the 200 columns.
    EXPECT_EQ(last().AnzahlWerte, 200);
    EXPECT_EQ(view().Spektren.size(), 2u);
}

TEST_F(Webcam, PicturesAreDecodedByTheirFirstBytes)
{
    openForm();
    QImage clipped = ramp(200, 120);
    // setPixel counts from 0, so this is column 100, row 60. Blue at 254 already counts as
    // clipped, although it is below 255; red and green stay far from the limit.
    clipped.setPixel(99, 59, qRgb(10, 20, 254)); // blue saturates inside the ROI
    QByteArray png;
    {
        // The inner block destroys the buffer before png is read, so the bytes are finished when
        // they are written out and later cut short.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        clipped.save(&buffer, "PNG");
    }
    // PNG data under a .jpg name: it loads only if the content decides, not the ending.
    load(bytes("named.jpg", png));
    ASSERT_EQ(view().Spektren.size(), 2u) << (prompts->shown.empty() ? "" : prompts->shown.front());
    EXPECT_EQ(last().Text1, "spectrum created from: named.jpg");
    EXPECT_EQ(form().lBlue->text(), "Clip!");
    EXPECT_EQ(form().lGreen->text(), "OK");
    EXPECT_EQ(form().lRed->text(), "OK");
    // A copy, not a reference, so it would reveal a change made by one of the unreadable files.
    const std::vector<double> before = last().OrdinatenWerte;

    // Files that no decoder takes, or that break off, change nothing but say so.
    for (const auto& [name, content] : {std::pair{"text.png", QByteArray("not a picture at all")},
                                        std::pair{"cut.png", png.left(60)}, std::pair{"empty.bmp", QByteArray()}}) {
        prompts->shown.clear();
        load(bytes(name, content));
        ASSERT_EQ(prompts->shown.size(), 1u) << name;
        EXPECT_EQ(prompts->shown[0], TfrmScreenshot::unreadablePictureText(path(name)));
        // The form still names the last picture that could be read, not the file that failed.
        EXPECT_EQ(form().imagefilename, path("named.jpg"));
        EXPECT_EQ(view().Spektren.size(), 2u);
        EXPECT_EQ(last().OrdinatenWerte, before);
    }

    // A smaller picture puts the ROI back 50 pixels inside its edges.
    const QImage small = ramp(90, 80);
    load(picture("small.gif", small, "PNG"));
    // 50 pixels in from the right and bottom edges of 90 x 80 is (40, 30), which lies left of and
    // above (50, 50). The corners are therefore in order, with A the smaller: 11 columns by 21
    // rows.
    EXPECT_EQ(form().GraphicsList->Last().FPointA, QPoint(40, 30));
    EXPECT_EQ(form().GraphicsList->Last().FPointB, QPoint(50, 50));
    EXPECT_EQ(last().OrdinatenWerte, columnMeans(small, 40, 50, 30, 50));
    EXPECT_EQ(view().Spektren.size(), 2u);
}

TEST_F(Webcam, TheStillPictureCameraIsReadFromTheAcquireTab)
{
    const QImage image = ramp(200, 120);
    // The variable is set before the window is created and the devices are listed, so the
    // simulated camera is there to be found.
    test::ScopedEnvironmentVariable still("ARDENO_SIM_WEBCAM", picture("lamp.png", image).c_str());
    create();
    action("ActionCreateAcquisitionPage")->trigger();
    action("ActionAcqUSB")->trigger();
    const AcquireControls c = acquireControls(*win);
    ASSERT_GE(c.cleAcqDevices->itemCount(), 1);
    // The machine's own cameras may stand in the list as well, so the position is counted from the
    // end and confirmed by name.
    const int last = c.cleAcqDevices->itemCount() - 1;
    EXPECT_EQ(c.cleAcqDevices->itemText(last), platform::StillPictureCameraName);
    for (int i = 0; i < c.cleAcqDevices->itemCount(); ++i)
        c.cleAcqDevices->setChecked(i, i == last);
    c.aocbAcqDeviceIndex->setCurrentIndex(last);

    action("ActionAcqConnect")->trigger();
    TFrameAcquisition& frame = *win->CurrentAcquisitionFrame;
    ASSERT_TRUE(frame.Measurement->Spectrometer->Connected) << (prompts->shown.empty() ? "" : prompts->shown.front());
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(form().AdvPanel2->title(), "Webcam: Still picture camera (simulated) 200x120 pixels");
    EXPECT_TRUE(c.aseAcqExpTime->isEnabled());
    EXPECT_EQ(c.aseAcqExpTime->value(), -5) << "the camera's default exposure exponent";
    EXPECT_EQ(win->findChild<QLabel*>("lAcqExpTime")->text(), "exp. (2^x sec)");

    action("ActionAcqAcquire")->trigger();
    ASSERT_EQ(frame.acqu_frame->Spektren.size(), 1u);
    const Spek_Type& curve = *frame.acqu_frame->Spektren[0];
    EXPECT_EQ(curve.Text4, "webcam_acquired");
    // The exposure field holds an exponent of 2 in seconds: 2^-5 s = 0.03125 s, stored with the
    // curve as 31.25 ms.
    EXPECT_EQ(curve.BelichtungsZeit, 31.25);
    EXPECT_EQ(curve.OrdinatenWerte, columnMeans(image, 50, 150, 50, 70));

    // The settings dialog's panel shows the camera's format and moves the ROI's right edge.
    bool opened = false;
    // Queued before the action is triggered: the dialog keeps the trigger from returning until it
    // is closed, and this runs from the event loop meanwhile. The flag shows afterwards that it
    // did run.
    QTimer::singleShot(0, [&] {
        auto* dia = win->findChild<QDialog*>("AcqSettingsDia");
        ASSERT_NE(dia, nullptr);
        opened = true;
        auto* formats = dia->findChild<QComboBox*>("aocbWebcamFormat");
        ASSERT_NE(formats, nullptr);
        EXPECT_EQ(formats->count(), 1);
        EXPECT_EQ(formats->itemText(0), "200 x 120 25Hz");
        EXPECT_EQ(dia->findChild<QSpinBox*>("aeROIEndX")->value(), 150);
        // Only the right edge changes, so corner B should go from (150, 70) to (120, 70).
        dia->findChild<QSpinBox*>("aeROIEndX")->setValue(120);
        dia->findChild<QPushButton*>("ambApply")->click();
        dia->findChild<QPushButton*>("ambClose")->click();
    });
    action("ActionAcqSettings")->trigger();
    EXPECT_TRUE(opened);
    prompts->shown.clear(); // the dialog's own say about the saving folder of this fresh setup
    EXPECT_EQ(form().GraphicsList->Last().FPointB, QPoint(120, 70));
    action("ActionAcqAcquire")->trigger();
    // Still one curve: the second shot takes the place of the first. The reference taken before is
    // not used from here on.
    ASSERT_EQ(frame.acqu_frame->Spektren.size(), 1u);
    EXPECT_EQ(frame.acqu_frame->Spektren[0]->OrdinatenWerte, columnMeans(image, 50, 120, 50, 70));

    action("ActionAcqConnect")->trigger(); // disconnect
    // After the release there may be no spectrometer object at all, so the pointer is tested
    // before its state.
    EXPECT_FALSE(frame.Measurement->Spectrometer && frame.Measurement->Spectrometer->Connected);
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(form().AdvPanel2->title(), "Webcam: none");
    EXPECT_EQ(win->findChild<QLabel*>("lAcqExpTime")->text(), "exposure (msec)");
    EXPECT_GE(c.aseAcqExpTime->minimum(), 1) << "milliseconds again for the next device";
    EXPECT_GT(c.aseAcqExpTime->maximum(), 1000);
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
}

TEST_F(Webcam, ACameraWithoutFormatsOrFramesFailsWithAMessage)
{
    create();
    Spek_Type s;
    // Two marker values: a snapshot that fails must leave the caller's spectrum as it was.
    s.OrdinatenWerte = {1, 2};
    EXPECT_FALSE(form().GetSnapShot(s, 0, true, 0));
    EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{1, 2}));
    form().ConnectCam("no such camera");
    EXPECT_FALSE(form().isConnected);
    // The whole list is compared, so the order counts too: first the snapshot without a camera,
    // then the connection to an unknown name, with one message each.
    EXPECT_EQ(prompts->shown, (std::vector<std::string>{TfrmScreenshot::noFrameText(),
                                                        TfrmScreenshot::noFormatText("no such camera")}));
}
