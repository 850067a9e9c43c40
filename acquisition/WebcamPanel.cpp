// The webcam's panel: the camera's capture format, the ROI corners, flip, ROI switch and the
// linear wavelength range of the webcam form, and the camera's own settings dialog.

#include "acquisition/DevicePanels.h"

#include "acquisition/Spectrometer.h"
#include "acquisition/WebcamSnapshot.h"
#include "platform/Camera.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>

namespace ardeno {

namespace {

// The form's camera, stopped for the scope of a format change and restarted afterwards.
class PausedCapture {
public:
    // Whether the camera runs is read before it is stopped, so a camera that was idle on entry
    // stays idle when the scope ends. Only a reference is held; the camera must outlive this
    // object.
    explicit PausedCapture(platform::TWCamera& camera) : camera_(camera), running_(camera.Active())
    {
        if (running_)
            camera_.setActive(false);
    }
    ~PausedCapture()
    {
        if (running_) {
            // Activation may not take, so Run follows only once Active reports true. Otherwise the
            // camera stays stopped, and the destructor reports nothing.
            camera_.setActive(true);
            if (camera_.Active())
                camera_.Run();
        }
    }

private:
    platform::TWCamera& camera_;
    bool running_;
};

// Passes one set of values between the widgets and two other holders: fill and apply exchange them
// with the live webcam form and do nothing without it, while load and save exchange them with the
// settings block and work without a form.
class WebcamPanel : public DevicePanel {
public:
    explicit WebcamPanel(QWidget* parent) : DevicePanel(parent)
    {
        setObjectName("apUSBcam");
        QGridLayout* grid = captionedGrid("lUSBcamCaption", "Device-specific Settings: UBS webcams", 3);
        format_ = new QComboBox(this);
        format_->setObjectName("aocbWebcamFormat");
        grid->addWidget(format_, 1, 0, 1, 2);
        auto* settings = new QPushButton("Settings", this);
        settings->setObjectName("AdvMetroButton1");
        grid->addWidget(settings, 1, 2);

        auto* roi = new QGroupBox("ROI positions", this);
        roi->setObjectName("agbROIPositions");
        auto* roiGrid = new QGridLayout(roi);
        // The order A.x, A.y, B.x, B.y is relied on wherever corners_ is indexed. The start corner
        // fills grid row 0 and the end corner row 1; i = 2 gives row 1, column 0.
        const char* names[] = {"aeROIStartX", "aeROIStartY", "aeROIEndX", "aeROIEndY"};
        for (int i = 0; i < 4; ++i) {
            corners_[i] = edit(names[i]);
            roiGrid->addWidget(corners_[i], i / 2, i % 2);
        }
        grid->addWidget(roi, 2, 0, 2, 1);
        flip_ = check("aocbFlip", "flip horizontally");
        roiOn_ = check("aocbSpectrumROI", "use spectrum ROI");
        range_ = check("aocbSetWlRange", "Set wl range:");
        wlStart_ = edit("aeWlStart");
        wlEnd_ = edit("aeWlEnd");
        grid->addWidget(flip_, 2, 1);
        grid->addWidget(roiOn_, 3, 1);
        grid->addWidget(range_, 4, 0);
        grid->addWidget(wlStart_, 4, 1);
        grid->addWidget(wlEnd_, 4, 2);
        grid->setRowStretch(5, 1);
        connect(settings, &QPushButton::clicked, this, [] { WebcamShowPropertyDialog(); });
        // Clearing the box reports index -1. Ignoring it keeps the stored choice when fill empties
        // the list and the camera then offers no format.
        connect(format_, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0)
                chosenFormat_ = index;
        });
    }

    void fill(const TSpectrometer&, const TMeasurement&) override
    {
        TfrmScreenshot* f = frmScreenshot();
        if (!f)
            return;
        {
            // The inner block ends the pause as soon as the list is read, so the capture runs
            // again before the other widgets are filled.
            const PausedCapture pause(*f->WCamera);
            format_->clear();
            for (const platform::CameraFormat& c : f->WCamera->SupportedFormats()) {
                // AvgTimePerFrame counts units of 100 ns, so 333333 gives 30 Hz by integer
                // division. A value of zero or less shows as 0 Hz instead of dividing by zero.
                const std::int64_t rate = c.AvgTimePerFrame > 0 ? 10000000 / c.AvgTimePerFrame : 0;
                format_->addItem(QString("%1 x %2 %3Hz").arg(c.Width).arg(c.Height).arg(rate));
            }
        }
        format_->setCurrentIndex(WebcamFormatIndex());
        setCorners(f->PointA, f->PointB);
        flip_->setChecked(f->FlipSpectrum);
        roiOn_->setChecked(f->UseSpectrumROI);
        range_->setChecked(f->UseWlRange);
        wlStart_->setValue(f->StartWl);
        wlEnd_->setValue(f->EndWl);
    }

    void apply(TSpectrometer& device, TMeasurement&) override
    {
        TfrmScreenshot* f = frmScreenshot();
        if (!f)
            return;
        // The formats are read afresh because the box may have been filled from another list. An
        // index outside the new list, or -1 from an empty box, skips the format change, but the
        // remaining values are still applied.
        const std::vector<platform::CameraFormat> formats = f->WCamera->SupportedFormats();
        if (const int index = format_->currentIndex(); index >= 0 && index < static_cast<int>(formats.size())) {
            // The pause lasts to the end of this block: the format is set on a stopped camera,
            // which restarts after the picture control has taken the new frame size.
            const PausedCapture pause(*f->WCamera);
            WebcamFormatIndex() = index;
            const platform::CameraFormat& c = formats[static_cast<std::size_t>(index)];
            f->WCamera->setFormat(c);
            f->Image_Webcam->setFixedSize(c.Width, c.Height);
            f->AdvPanel2->setTitle(QString::fromStdString("Webcam: " + device.DeviceID + " ") +
                                   QString("%1x%2 pixels").arg(c.Width).arg(c.Height));
        }
        f->PointA = QPoint(corners_[0]->value(), corners_[1]->value());
        f->PointB = QPoint(corners_[2]->value(), corners_[3]->value());
        f->FlipSpectrum = flip_->isChecked();
        f->UseWlRange = range_->isChecked();
        f->UseSpectrumROI = roiOn_->isChecked();
        f->StartWl = wlStart_->value();
        f->EndWl = wlEnd_->value();
        // This comes last because it copies the fields set above into the form's own controls and
        // into the ROI figure.
        f->ApplyParamsWebcam();
    }

    void save(AcqSettings& s) const override
    {
        WebcamBlock& w = s.webcam;
        w.roiStartX = corners_[0]->value();
        w.roiStartY = corners_[1]->value();
        w.roiEndX = corners_[2]->value();
        w.roiEndY = corners_[3]->value();
        w.flip = flip_->isChecked();
        w.spectrumRoi = roiOn_->isChecked();
        w.setWlRange = range_->isChecked();
        w.wlStart = wlStart_->value();
        w.wlEnd = wlEnd_->value();
        // The remembered choice is saved, not the box's current index, which is -1 while no format
        // is listed.
        w.format = chosenFormat_;
    }

    void load(const AcqSettings& s) override
    {
        const WebcamBlock& w = s.webcam;
        setCorners(QPoint(w.roiStartX, w.roiStartY), QPoint(w.roiEndX, w.roiEndY));
        flip_->setChecked(w.flip);
        roiOn_->setChecked(w.spectrumRoi);
        range_->setChecked(w.setWlRange);
        wlStart_->setValue(w.wlStart);
        wlEnd_->setValue(w.wlEnd);
        // A format the camera does not list is kept for the file as it was read.
        chosenFormat_ = w.format;
        // With 4 formats listed, a stored 7 leaves the box alone, so no index signal overwrites
        // chosenFormat_. Only apply passes a selection on to the camera.
        if (w.format < format_->count())
            format_->setCurrentIndex(w.format);
    }

private:
    QSpinBox* edit(const char* name)
    {
        auto* e = new QSpinBox(this);
        e->setObjectName(name);
        // A spin box is limited to 0..99 by default, which would cut off pixel positions and
        // wavelengths.
        e->setRange(-100000, 100000);
        return e;
    }
    void setCorners(QPoint a, QPoint b)
    {
        corners_[0]->setValue(a.x());
        corners_[1]->setValue(a.y());
        corners_[2]->setValue(b.x());
        corners_[3]->setValue(b.y());
    }

    QComboBox* format_ = nullptr;
    QSpinBox* corners_[4] = {};
    QCheckBox* flip_ = nullptr;
    QCheckBox* roiOn_ = nullptr;
    QCheckBox* range_ = nullptr;
    QSpinBox* wlStart_ = nullptr;
    QSpinBox* wlEnd_ = nullptr;
    int chosenFormat_ = 0;
};

} // namespace

std::unique_ptr<DevicePanel> makeWebcamPanel(QWidget* parent)
{
    return std::make_unique<WebcamPanel>(parent);
}

} // namespace ardeno
