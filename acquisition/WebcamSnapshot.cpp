/*
 * Turns webcam frames or loaded picture files into spectra and shows the picture with a region of
 * interest that the mouse can edit. The device driver at the end finds the form through a static
 * pointer; each of its reads waits for a frame, keeps it as ScreenshotBitmap and converts the
 * chosen region. A loaded picture takes the same conversion, but its spectrum goes to the current
 * spectra frame and is renewed when an option or the region changes. Outlines and handles are
 * painted on copies, so ScreenshotBitmap stays clean. The last figure in GraphicsList holds the
 * region; PointA and PointB mirror it.
 */
#include "acquisition/WebcamSnapshot.h"

#include "acquisition/AcquisitionHost.h"
#include "acquisition/Measurement.h"
#include "acquisition/Spectrometer.h"

#include "core/EventPump.h"
#include "core/Prompts.h"
#include "platform/Camera.h"
#include "platform/Colors.h"
#include "platform/FileDialogFilter.h"
#include "platform/ribbon/Ribbon.h"
#include "view/SpectraFrame.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace ardeno {

namespace {

// Holds the registered form without owning it: the constructor sets the pointer and the destructor
// clears it, so null means that there is no form. It is returned by reference so that both can
// write it.
TfrmScreenshot*& instance()
{
    static TfrmScreenshot* form = nullptr;
    return form;
}

constexpr int FormWidth = 658, FormHeight = 625;
// The low byte is red and the high byte blue, the reverse of the usual RGB notation: 0x0000FF is
// Red.
constexpr TColor White = 0xFFFFFF, Black = 0, Lime = 0x00FF00, Red = 0x0000FF;

// The decoder a picture file's first bytes call for; empty for none.
QByteArray decoderOf(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(8);
    // The length is given explicitly and all eight bytes must match. A shorter file cannot equal
    // this signature but can still match one of the shorter prefixes.
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    if (head.startsWith("BM"))
        return "BMP";
    if (head == png)
        return "PNG";
    if (head.startsWith("GIF"))
        return "GIF";
    if (head.startsWith("\xFF\xD8"))
        return "JPEG";
    return {};
}

// Runs a block of camera property calls whose errors do not matter.
template <class F>
void ignoringErrors(F&& block)
{
    // An exception derived from std::exception ends only the block that threw it, so the caller
    // goes on with its next block.
    try {
        block();
    } catch (const std::exception&) {
    }
}

} // namespace

// ---- the picture control --------------------------------------------------------------------

TWebcamImage::TWebcamImage(QWidget* parent) : QWidget(parent)
{
    setObjectName("Image_Webcam");
    // Without tracking, move events arrive only while a button is held, and the form could not
    // change the cursor when the mouse passes over an ROI handle.
    setMouseTracking(true);
}

void TWebcamImage::setPicture(const QImage& picture)
{
    // QImage shares its pixels until one side changes them, so this assignment copies no picture
    // data.
    picture_ = picture;
    update();
}

void TWebcamImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter p(this);
    // A picture larger than the control is shrunk with its proportions kept; a smaller one is
    // centred at its own size. In a 640 x 480 control a 1280 x 720 picture becomes 640 x 360 and
    // starts at y = 60.
    QSize shown = picture_.size();
    if (shown.width() > width() || shown.height() > height())
        shown.scale(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    p.drawImage(target, picture_);
}

// ---- the form --------------------------------------------------------------------------------

std::string TfrmScreenshot::noFormatText(const std::string& camera)
{
    return "Webcam: the camera \"" + camera + "\" offers no capture format.";
}

std::string TfrmScreenshot::noFrameText()
{
    return "Webcam: no picture arrived from the camera.";
}

std::string TfrmScreenshot::unreadablePictureText(const std::string& file)
{
    return "The picture file \"" + file + "\" cannot be read.";
}

TfrmScreenshot::TfrmScreenshot(std::unique_ptr<ScreenshotHost> host, QWidget* parent)
    : QDialog(parent), host_(std::move(host))
{
    setObjectName("frmScreenshot");
    setWindowTitle(Caption);
    setModal(false);
    WCamera = new platform::TWCamera(this);
    WCamera->setObjectName("WCamera");
    buildControls();
    resize(FormWidth, FormHeight);
    // The form is registered last, when its camera and controls exist, so the driver cannot find
    // it half built. A newer form replaces an older one.
    instance() = this;
}

TfrmScreenshot::~TfrmScreenshot()
{
    // Only the registered form clears the pointer; an older form that is destroyed later leaves
    // its successor registered.
    if (instance() == this)
        instance() = nullptr;
}

void TfrmScreenshot::buildControls()
{
    auto* column = new QVBoxLayout(this);
    AdvPanel2 = new QGroupBox(NoCameraCaption, this);
    AdvPanel2->setObjectName("AdvPanel2");
    auto* grid = new QGridLayout(AdvPanel2);

    cbFlipSpectrum = new QCheckBox("Flip horizontally", AdvPanel2);
    cbFlipSpectrum->setObjectName("cbFlipSpectrum");
    cbUseROI = new QCheckBox("use spectrum ROI", AdvPanel2);
    cbUseROI->setObjectName("cbUseROI");
    cbUseROI->setChecked(true);
    cbUseROI->setToolTip("define area for spectrum cross section");
    cbWlRange = new QCheckBox("Set wl range:", AdvPanel2);
    cbWlRange->setObjectName("cbWlRange");
    cbWlRange->setToolTip("define linear wl range here, or use calibr. function");
    const auto wlEdit = [this](const char* name, const char* label) {
        auto* e = new QSpinBox(AdvPanel2);
        e->setObjectName(name);
        e->setPrefix(label);
        e->setSuffix(" nm");
        e->setRange(0, 100000);
        e->setValue(0);
        // The edits start disabled to match the unchecked range box; enableRangeEdits switches
        // them together with it.
        e->setEnabled(false);
        return e;
    };
    eStartWl = wlEdit("eStartWl", "from: ");
    eEndWl = wlEdit("eEndWl", "to:");

    AdvGroupBox1 = new QGroupBox("Clipping indicator", AdvPanel2);
    AdvGroupBox1->setObjectName("AdvGroupBox1");
    AdvGroupBox1->setToolTip("\"Clip!\" = pixel saturation => non-linear signals");
    auto* clips = new QHBoxLayout(AdvGroupBox1);
    const auto clipLabel = [this, clips](const char* name, const char* colour) {
        auto* l = new QLabel("Clip!", AdvGroupBox1);
        l->setObjectName(name);
        l->setStyleSheet(QString("color: %1; font-weight: bold").arg(colour));
        clips->addWidget(l);
        return l;
    };
    lBlue = clipLabel("lBlue", "blue");
    lGreen = clipLabel("lGreen", "green");
    lRed = clipLabel("lRed", "red");

    ambFullPicture = new QPushButton("full pic", AdvPanel2);
    ambFullPicture->setObjectName("ambFullPicture");
    ambFullPicture->setCheckable(true);
    ambFullPicture->setToolTip("increase window size to show full camera picture");
    AdvMetroButton1 = new QPushButton("load pic", AdvPanel2);
    AdvMetroButton1->setObjectName("AdvMetroButton1");

    grid->addWidget(cbFlipSpectrum, 0, 0);
    grid->addWidget(cbUseROI, 1, 0);
    grid->addWidget(cbWlRange, 0, 1);
    grid->addWidget(eStartWl, 1, 1);
    grid->addWidget(eEndWl, 1, 2);
    grid->addWidget(AdvGroupBox1, 0, 3, 2, 1);
    grid->addWidget(ambFullPicture, 0, 4);
    grid->addWidget(AdvMetroButton1, 1, 4);
    column->addWidget(AdvPanel2);

    ascbImageScrollBox = new QScrollArea(this);
    ascbImageScrollBox->setObjectName("ascbImageScrollBox");
    ascbImageScrollBox->setAlignment(Qt::AlignCenter);
    Image_Webcam = new TWebcamImage(ascbImageScrollBox);
    // The filter brings the picture's mouse events to eventFilter, where the ROI editing begins.
    Image_Webcam->installEventFilter(this);
    ascbImageScrollBox->setWidget(Image_Webcam);
    column->addWidget(ascbImageScrollBox, 1);

    // The check boxes are connected through clicked, which setChecked does not emit, so code can
    // set them without running these handlers. The spin boxes below use valueChanged, which code
    // does trigger.
    connect(cbFlipSpectrum, &QCheckBox::clicked, this, [this](bool checked) {
        FlipSpectrum = checked;
        optionChanged();
    });
    connect(cbWlRange, &QCheckBox::clicked, this, [this](bool checked) { cbWlRangeClick(checked); });
    connect(cbUseROI, &QCheckBox::clicked, this, [this](bool checked) { cbUseROIClick(checked); });
    for (auto [edit, field] : {std::pair{eStartWl, &TfrmScreenshot::StartWl}, std::pair{eEndWl, &TfrmScreenshot::EndWl}})
        connect(edit, &QSpinBox::valueChanged, this, [this, field = field](int value) {
            // Zero or less is not stored, so the field keeps its last positive value; readOptions
            // follows the same rule.
            if (value > 0)
                this->*field = value;
            optionChanged();
        });
    connect(ambFullPicture, &QPushButton::toggled, this, [this](bool pressed) {
        // The margins leave room for the frame and the controls. A 640 x 480 picture gives 658 x
        // 625, which is just FormWidth by FormHeight.
        if (pressed)
            resize(Image_Webcam->width() + 18, Image_Webcam->height() + 145);
        else
            resize(FormWidth, FormHeight);
    });
    connect(AdvMetroButton1, &QPushButton::clicked, this, [this] { AdvMetroButton1Click(); });
}

void TfrmScreenshot::optionChanged()
{
    // Only a loaded picture is converted again at once. For a live camera the changed options take
    // effect at the next snapshot.
    if (LoadedImage)
        UpdateSpectrumFromImage();
}

void TfrmScreenshot::cbWlRangeClick(bool checked)
{
    UseWlRange = checked;
    enableRangeEdits(checked);
    optionChanged();
}

void TfrmScreenshot::enableRangeEdits(bool enabled)
{
    for (QSpinBox* e : {eStartWl, eEndWl}) {
        e->setEnabled(enabled);
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, enabled ? palette().color(QPalette::Base) : platform::toQColor(12632256));
        e->setPalette(pal);
    }
}

void TfrmScreenshot::ApplyParamsWebcam()
{
    cbFlipSpectrum->setChecked(FlipSpectrum);
    cbUseROI->setChecked(UseSpectrumROI);
    cbWlRange->setChecked(UseWlRange);
    enableRangeEdits(UseWlRange);
    {
        // With a loaded picture, the first setValue would start a recalculation through
        // valueChanged, and its readOptions could put the old content of eEndWl back into EndWl
        // before the second edit is set.
        const QSignalBlocker b1(eStartWl), b2(eEndWl);
        eStartWl->setValue(StartWl);
        eEndWl->setValue(EndWl);
    }
    if (GraphicsList && GraphicsList->Count() > 0) {
        // The figure has to follow the fields, because convertPicture copies the corners back from
        // the last figure and would undo a change made to PointA and PointB alone.
        GraphicsList->Last().FPointA = PointA;
        GraphicsList->Last().FPointB = PointB;
    }
    if (UseSpectrumROI)
        DrawAllFigures(THighLightSelectedFigure::sfHighlightSelectedFigure);
}

void TfrmScreenshot::cbUseROIClick(bool checked)
{
    UseSpectrumROI = checked;
    if (checked) {
        // A rectangle that already exists keeps its corners when the ROI is switched off and on
        // again; a new one is made only if there is no list, as after a disconnect.
        if (!GraphicsList)
            createRoi();
        GraphicsList->SetSelectedIndex(GraphicsList->Count() - 1);
        DrawAllFigures(THighLightSelectedFigure::sfHighlightSelectedFigure);
        DrawingTool = TDrawingTool::dtSelectTool;
    } else {
        // Showing the clean picture removes the outline; the figure itself stays in the list.
        Image_Webcam->setPicture(ScreenshotBitmap);
    }
    optionChanged();
}

void TfrmScreenshot::createRoi()
{
    GraphicsList = std::make_unique<TVectorGraphicsList>();
    DrawingTool = TDrawingTool::dtSelectTool;
    DrawingState = TDrawingState::dsNotDrawing;
    PointA = QPoint(50, 50);
    // The region starts 50 pixels inside each edge of the control: 640 x 480 gives (50, 50) to
    // (590, 430). The control must therefore have its final size before this method runs.
    PointB = QPoint(Image_Webcam->width() - 50, Image_Webcam->height() - 50);
    auto roi = std::make_unique<TRectangleNode>(White, Qt::SolidLine, 2, PointA, PointB);
    roi->StandardizeOrder();
    GraphicsList->Add(std::move(roi));
    // DrawingNode points into the list, so it must not outlast the one just replaced.
    DrawingNode = nullptr;
}

void TfrmScreenshot::readOptions()
{
    // The ROI switch is not read here; its click handler and the settings panel write
    // UseSpectrumROI directly.
    FlipSpectrum = cbFlipSpectrum->isChecked();
    UseWlRange = cbWlRange->isChecked();
    if (UseWlRange) {
        if (eStartWl->value() > 0)
            StartWl = eStartWl->value();
        if (eEndWl->value() > 0)
            EndWl = eEndWl->value();
    }
}

bool TfrmScreenshot::convertPicture(Spek_Type& spek, const QImage& picture, double seconds)
{
    // Bounds are 1-based and inclusive, and the whole picture is the default. A false return comes
    // before the conversion, so the spectrum and the clipping flags keep their old values.
    PictureRegion r{1, picture.width(), 1, picture.height()};
    if (UseSpectrumROI) {
        if (GraphicsList && GraphicsList->Count() > 0) {
            // A mouse drag changes only the figure, so its corners are copied into the fields
            // before they are used.
            DrawingNode = &GraphicsList->Last();
            PointA = DrawingNode->FPointA;
            PointB = DrawingNode->FPointB;
        }
        // The corners are in pixels of the control, which can differ in size from the picture, so
        // they are translated into bitmap pixels first.
        if (!RoiInBitmapPixels(PointA, PointB, Image_Webcam->width(), Image_Webcam->height(), picture.width(),
                               picture.height(), r))
            return false;
    } else if (picture.isNull()) {
        return false;
    }
    const ImageSpectrumOptions options{FlipSpectrum, UseWlRange, StartWl, EndWl, LiveAcquisition, seconds};
    const ChannelsOK ok = BitmapToSpectrum(spek, picture, r.Left, r.Right, r.Top, r.Bottom, options);
    // The flags are only stored here; the callers show them afterwards through SetClippingLabels.
    BlueOK = ok.BlueOK;
    GreenOK = ok.GreenOK;
    RedOK = ok.RedOK;
    return true;
}

// ---- camera ----------------------------------------------------------------------------------

void TfrmScreenshot::WebcamGetDeviceList(std::vector<std::string>& deviceList) const
{
    // Names are appended, and entries already in the list stay.
    for (const platform::CaptureDevice& d : WCamera->Devices())
        deviceList.push_back(d.Name);
}

bool TfrmScreenshot::WebcamStart()
{
    // A start takes the first format, so the shared index goes back to 0 to agree with it.
    WebcamFormatIndex() = 0;
    const std::vector<platform::CameraFormat> formats = WCamera->SupportedFormats();
    if (formats.empty())
        return false;
    WCamera->setFormat(formats.front());
    WCamera->setActive(true);
    if (WCamera->Active())
        WCamera->Run();
    // The state is asked again after Run, so a camera that dropped out while starting counts as
    // not started.
    return WCamera->Active();
}

bool TfrmScreenshot::WebcamStop()
{
    if (WCamera->Active()) {
        WCamera->Stop();
        WCamera->setActive(false);
    }
    // The result is the new connection state, not a success flag: DisConnectCam assigns it to
    // isConnected.
    return false;
}

void TfrmScreenshot::ConnectCam(const std::string& cameraName)
{
    QString caption = QString::fromStdString("Webcam: " + cameraName);
    AdvPanel2->setTitle(caption);
    BlueOK = GreenOK = RedOK = true;
    SetClippingLabels();
    StartWl = 0;
    EndWl = 0;

    // The old capture ends before the device name changes, and the formats are asked for
    // afterwards because they belong to the newly named camera.
    WCamera->setActive(false);
    WCamera->setDeviceName(cameraName);
    const std::vector<platform::CameraFormat> formats = WCamera->SupportedFormats();
    // A camera without a capture format cannot be set up.
    if (formats.empty()) {
        isConnected = false;
        ShowMessage(noFormatText(cameraName));
        return;
    }
    FlipSpectrum = cbFlipSpectrum->isChecked();
    UseWlRange = cbWlRange->isChecked();
    UseSpectrumROI = cbUseROI->isChecked();
    // Up to 11 starts are tried and the first success ends the loop.
    for (int attempt = 0; attempt < 11 && !isConnected; ++attempt)
        isConnected = WebcamStart();
    if (!isConnected)
        return;

    platform::SpinEdit* field = host_->exposureField();
    ignoringErrors([&] {
        platform::CameraRange range = WCamera->ExposureRange();
        if (range.Manual) {
            if (field)
                field->setEnabled(true);
            WCamera->setExposureAuto(false);
            // The limits for the field come from this second reading, made after automatic
            // exposure has been switched off.
            range = WCamera->ExposureRange();
            if (field) {
                // The field's own limits are saved only once. A second connection without a
                // restore in between would otherwise store the previous camera's range as the
                // original.
                if (!fieldRange_)
                    fieldRange_ = FieldRange{field->minimum(), field->maximum(), field->singleStep()};
                field->setFloatMode(false);
                field->setRange(range.Min, range.Max);
                // A step of 0 would leave the field's arrows without effect, so the step is at
                // least 1. The range is set before the value so that the default is not held to
                // the old limits.
                field->setSingleStep(std::max(range.Delta, 1));
                field->setValue(range.Default);
            }
        } else {
            // The disabled field is also a signal to GetSnapShot, which then records an exposure
            // time of 0 instead of asking the camera.
            if (field)
                field->setEnabled(false);
            if (QLabel* label = host_->exposureLabel())
                label->setText(ExposureMsLabel);
        }
    });
    // White balance, saturation and brightness each have a block of their own, so a camera that
    // fails on one still gets the defaults of the others.
    ignoringErrors([&] {
        if (WCamera->WhiteBalanceRange().Manual) {
            WCamera->setWhiteBalanceAuto(false);
            WCamera->setWhiteBalance(WCamera->WhiteBalanceRange().Default);
        }
    });
    ignoringErrors([&] {
        if (WCamera->SaturationRange().Manual) {
            WCamera->setSaturationAuto(false);
            WCamera->setSaturation(WCamera->SaturationRange().Default);
        }
    });
    ignoringErrors([&] {
        if (WCamera->BrightnessRange().Manual) {
            WCamera->setBrightnessAuto(false);
            WCamera->setBrightness(WCamera->BrightnessRange().Default);
        }
    });

    // The index can be written from elsewhere through its reference, so it is checked before use;
    // anything out of range falls back to the first format.
    const int index = WebcamFormatIndex() >= 0 && static_cast<std::size_t>(WebcamFormatIndex()) < formats.size()
                          ? WebcamFormatIndex()
                          : 0;
    const platform::CameraFormat& format = formats[static_cast<std::size_t>(index)];
    // The size is set ahead of createRoi, which derives its corners from it.
    Image_Webcam->setFixedSize(format.Width, format.Height);
    caption += " " + QString::number(format.Width) + "x" + QString::number(format.Height) + " pixels";
    AdvPanel2->setTitle(caption);
    if (UseSpectrumROI)
        createRoi();
}

void TfrmScreenshot::DisConnectCam()
{
    AdvPanel2->setTitle(NoCameraCaption);
    GraphicsList.reset();
    // The figure that DrawingNode may point to went with the list.
    DrawingNode = nullptr;
    isConnected = WebcamStop();
}

std::optional<QImage> TfrmScreenshot::waitForFrame()
{
    QPointer<TfrmScreenshot> self(this);
    // A frame that is already there is taken without delay. Otherwise the loop polls every 10 ms
    // until a frame arrives, the camera goes inactive or the time limit passes.
    std::optional<QImage> frame = WCamera->CurrentImageToBitmap();
    const double end = TickCountMs() + FrameTimeoutMs;
    while (!frame && WCamera->Active() && TickCountMs() < end) {
        // Events may run during the delay and destroy the form, so no member may be touched until
        // self has been tested.
        Delay(10);
        if (!self)
            return std::nullopt;
        frame = WCamera->CurrentImageToBitmap();
    }
    return frame;
}

bool TfrmScreenshot::GetSnapShot(Spek_Type& spek, int, bool spectrum, double firstTickCount)
{
    // The options are taken before the wait, so the controls' state at the call counts. True means
    // that a frame arrived and is shown; with spectrum false, spek is left untouched.
    readOptions();
    QPointer<TfrmScreenshot> self(this);
    const std::optional<QImage> frame = waitForFrame();
    if (!self)
        return false;
    // No frame at all and an empty image are treated alike, and the previous picture stays.
    if (!frame || frame->isNull()) {
        ShowMessage(noFrameText());
        return false;
    }
    ScreenshotBitmap = *frame;
    Image_Webcam->setPicture(ScreenshotBitmap);
    if (spectrum) {
        // The live frame replaces a loaded picture, so later option changes must no longer
        // recalculate a spectrum in the view.
        LoadedImage = false;
        // The time stamp is in seconds since the first tick: 2500 ms become 2.5. The outline is
        // drawn only after a successful conversion, which has brought the corners up to date.
        if (convertPicture(spek, ScreenshotBitmap, (TickCountMs() - firstTickCount) / 1000.0) && UseSpectrumROI)
            DrawAllFigures(THighLightSelectedFigure::sfHighlightSelectedFigure);
        const platform::SpinEdit* field = host_->exposureField();
        spek.BelichtungsZeit = field && field->isEnabled() ? webcamExposureMs(WCamera->Exposure()) : 0.0;
    }
    SetClippingLabels();
    return true;
}

void TfrmScreenshot::SetExposureTimeWebcam(int exptime)
{
    // The number goes to the camera as it is. Conversion to milliseconds happens only on the way
    // back, when GetSnapShot records the exposure time.
    WCamera->setExposure(exptime);
    if (QLabel* label = host_->exposureLabel())
        label->setText(ExposureExponentLabel);
}

void TfrmScreenshot::restoreExposureField()
{
    if (platform::SpinEdit* field = host_->exposureField()) {
        // New limits can alter the field's value; with its signals held back, that does not reach
        // listeners as a new exposure setting.
        const QSignalBlocker quiet(field);
        field->setEnabled(true);
        if (fieldRange_) {
            field->setRange(fieldRange_->minimum, fieldRange_->maximum);
            field->setSingleStep(fieldRange_->step);
            // Emptying the saved limits lets the next connection save them afresh.
            fieldRange_.reset();
        }
    }
    if (QLabel* label = host_->exposureLabel())
        label->setText(ExposureMsLabel);
}

// ---- image mode ----------------------------------------------------------------------------

void TfrmScreenshot::UpdateSpectrumFromImage()
{
    TFrameSpectra* view = host_->currentSpectraFrame();
    if (!view || ScreenshotBitmap.isNull())
        return;
    SpekPtr fresh;
    Spek_Type* target = nullptr;
    // If the last spectrum already came from a picture, it is overwritten, so moving the ROI
    // repeatedly updates one curve instead of adding a new one each time.
    if (!view->Spektren.empty() && view->Spektren.back()->Typ == typ::Camera) {
        target = view->Spektren.back().get();
    } else {
        fresh = NewSpek();
        target = fresh.get();
    }
    readOptions();
    // If the conversion fails, a new spectrum is dropped before it reaches the view.
    if (!convertPicture(*target, ScreenshotBitmap, 0))
        return;
    if (UseSpectrumROI)
        DrawAllFigures(THighLightSelectedFigure::sfHighlightSelectedFigure);
    SetClippingLabels();
    // This mark is what the next call looks for when it decides whether to reuse the spectrum.
    target->Typ = typ::Camera;
    target->Text1 =
        (ImageLegendPrefix + QFileInfo(QString::fromStdString(imagefilename)).fileName().toStdString()).c_str();
    if (fresh) {
        // Ownership passes to the view, but the object keeps its address, so target stays valid
        // below. Axis types are set only for a new spectrum.
        view->Spektren.push_back(std::move(fresh));
        view->ChartAddSpectrum(target, false);
        view->Achsen.XTyp = target->xachse;
        view->Achsen.YTyp = yunit::Absorbance;
    }
    // On both paths target is now the last spectrum, so the last index is the one to recompute.
    view->CalcPlotKurve(static_cast<int>(view->Spektren.size()) - 1);
    view->Setachsen();
    host_->ChangeAxis(0, target->xachse);
    host_->SetRibbons();
}

void TfrmScreenshot::AdvMetroButton1Click()
{
    FileDialogQuery q;
    q.objectName = "OpenSpek";
    q.caption = LoadCaption;
    q.folder = pictureFolder_.toStdString();
    q.fileName = QFileInfo(QString::fromStdString(imagefilename)).completeBaseName().toStdString();
    q.filter = pipeFilterToQt(LoadFilter).toStdString();
    const FileDialogAnswer answer = prompts().askOpenFileNames(q);
    if (answer.fileNames.empty())
        return;
    const QString file = QString::fromStdString(answer.fileNames.front());
    // The folder is remembered even if the file turns out to be unreadable, so the next dialog
    // opens there.
    pictureFolder_ = QFileInfo(file).absolutePath();

    // The decoder goes by the file's first bytes, not by its name.
    const QByteArray decoder = decoderOf(file);
    QImage picture;
    if (!decoder.isEmpty()) {
        QImageReader reader(file, decoder);
        // This holds the reader to the decoder chosen above; left on, it could pick another one
        // from the content. Without a known signature no reader is made, and the null picture
        // leads to the message.
        reader.setDecideFormatFromContent(false);
        picture = reader.read();
    }
    if (picture.isNull()) {
        ShowMessage(unreadablePictureText(answer.fileNames.front()));
        return;
    }
    // One 32-bit format is used from here on, whatever pixel layout the file had. Nothing was
    // changed before this point, so an unreadable file leaves the old picture in place.
    ScreenshotBitmap = picture.convertToFormat(QImage::Format_RGB32);
    // With the control as large as the picture, control pixels and bitmap pixels coincide for the
    // ROI.
    Image_Webcam->setFixedSize(ScreenshotBitmap.size());
    Image_Webcam->setPicture(ScreenshotBitmap);
    LoadedImage = true;
    imagefilename = answer.fileNames.front();

    const int w = Image_Webcam->width(), h = Image_Webcam->height();
    if (UseSpectrumROI && !GraphicsList)
        createRoi();
    if (GraphicsList && GraphicsList->Count() > 0) {
        PointA = GraphicsList->Last().FPointA;
        PointB = GraphicsList->Last().FPointB;
    }
    // An existing ROI is kept if it fits the new picture. With a 300 x 200 picture, a corner at
    // (590, 430) lies outside, so the region becomes (50, 50) to (250, 150).
    const auto outside = [w, h](QPoint p) { return p.x() > w || p.y() > h; };
    if (outside(PointA) || outside(PointB)) {
        PointA = QPoint(50, 50);
        PointB = QPoint(w - 50, h - 50);
        if (GraphicsList && GraphicsList->Count() > 0) {
            TVectorGraphicsNode& roi = GraphicsList->Last();
            roi.FPointA = PointA;
            roi.FPointB = PointB;
            roi.StandardizeOrder();
            DrawAllFigures(THighLightSelectedFigure::sfHighlightSelectedFigure);
        }
    }
    UpdateSpectrumFromImage();
    raise();
    activateWindow();
}

// ---- drawing -------------------------------------------------------------------------------

void TfrmScreenshot::SetClippingLabels()
{
    lBlue->setText(BlueOK ? "OK" : "Clip!");
    lGreen->setText(GreenOK ? "OK" : "Clip!");
    lRed->setText(RedOK ? "OK" : "Clip!");
}

void TfrmScreenshot::DrawAllFigures(THighLightSelectedFigure highlightSelected)
{
    // The figures are painted on this copy. The painter detaches it from the shared pixels, so
    // ScreenshotBitmap keeps the bare picture for the conversion.
    QImage shown = ScreenshotBitmap.convertToFormat(QImage::Format_RGB32);
    if (GraphicsList && !shown.isNull()) {
        QPainter canvas(&shown);
        GraphicsList->DrawAllFigures(canvas);
        if (highlightSelected == THighLightSelectedFigure::sfHighlightSelectedFigure) {
            // Handles are Lime while one figure is selected and Red for two or more.
            const TColor fill = GraphicsList->SelectedFigureCount() <= 1 ? Lime : Red;
            for (int i = 0; i < GraphicsList->Count(); ++i)
                if (GraphicsList->Items(i).FSelected)
                    GraphicsList->Items(i).DrawHandles(canvas, Black, fill, HandleRadius);
        }
    }
    if (GraphicsList && GraphicsList->SelectedFigureCount() == 0)
        GraphicsList->SetSelectedIndex(NoSelectedFigure);
    Image_Webcam->setPicture(shown);
}

// While the mouse drags, the edited figures show as white outlines over the clean picture.
void TfrmScreenshot::showDragOutline()
{
    QImage shown = ScreenshotBitmap.convertToFormat(QImage::Format_RGB32);
    if (shown.isNull() || !GraphicsList)
        return;
    QPainter canvas(&shown);
    canvas.setBrush(Qt::NoBrush);
    for (int i = 0; i < GraphicsList->Count(); ++i) {
        const TVectorGraphicsNode& f = GraphicsList->Items(i);
        // Stretching changes only the figure whose handle was grabbed; moving changes every
        // selected one. The others keep their own pen.
        const bool edited = DrawingState == TDrawingState::dsStretchCorner ? &f == DrawingNode : f.FSelected;
        canvas.setPen(edited ? QPen(platform::toQColor(White), 2, Qt::SolidLine)
                             : QPen(platform::toQColor(f.FPenColor), f.FPenWidth, f.FPenStyle));
        f.DrawFigure(canvas, 0);
    }
    // Painting must be finished before the image is handed to the control.
    canvas.end();
    Image_Webcam->setPicture(shown);
}

// ---- mouse editing of the ROI ----------------------------------------------------------------

bool TfrmScreenshot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Image_Webcam)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        mouseDown(e->button(), e->modifiers(), e->position().toPoint());
        // Returning true consumes the event, so neither the picture control nor its parents handle
        // it as well.
        return true;
    }
    case QEvent::MouseMove:
        mouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        mouseUp();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void TfrmScreenshot::mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at)
{
    // Each press starts from a neutral state, so an early return below cannot leave an earlier
    // drag active.
    DrawingState = TDrawingState::dsNotDrawing;
    if (button != Qt::LeftButton || !UseSpectrumROI || !GraphicsList)
        return;
    // Handles are tried before the figure's body. A handle overlaps the body, and the test for
    // moving would otherwise claim the press.
    DrawingHandle = GraphicsList->GetSelectedHandleAtPoint(at.x(), at.y());
    if (DrawingHandle != TDrawingHandle::dhNone) {
        DrawingNode = GraphicsList->GetSelectedNode();
        Image_Webcam->setCursor(Qt::SizeAllCursor);
        DrawingState = TDrawingState::dsStretchCorner;
        return;
    }
    // A press on an unselected figure selects it and starts moving it in the same gesture; a press
    // on empty ground ends here with nothing selected.
    if (!GraphicsList->SelectedContainsPoint(at)) {
        GraphicsList->SelectFigures(modifiers, at.x(), at.y());
        DrawAllFigures(THighLightSelectedFigure::sfHighlightSelectedFigure);
        if (GraphicsList->SelectedFigureCount() == 0)
            return;
    }
    DrawingBasePoint = at;
    Image_Webcam->setCursor(Qt::ClosedHandCursor);
    DrawingState = TDrawingState::dsTranslate;
}

void TfrmScreenshot::mouseMove(QPoint at)
{
    if (!UseSpectrumROI || !GraphicsList)
        return;
    // While dragging the mouse stays confined to the picture control.
    const QPoint p(std::clamp(at.x(), 0, std::max(Image_Webcam->width() - 1, 0)),
                   std::clamp(at.y(), 0, std::max(Image_Webcam->height() - 1, 0)));
    switch (DrawingState) {
    case TDrawingState::dsStretchCorner:
        if (DrawingNode) {
            switch (DrawingHandle) {
            // While dragging, A and B may pass each other; the order is restored on release.
            case TDrawingHandle::dhAxAy: DrawingNode->FPointA = p; break;
            case TDrawingHandle::dhBxBy: DrawingNode->FPointB = p; break;
            // These two handles sit at the mixed corners, so each takes x from one point and y
            // from the other.
            case TDrawingHandle::dhAxBy:
                DrawingNode->FPointA.setX(p.x());
                DrawingNode->FPointB.setY(p.y());
                break;
            case TDrawingHandle::dhBxAy:
                DrawingNode->FPointB.setX(p.x());
                DrawingNode->FPointA.setY(p.y());
                break;
            case TDrawingHandle::dhNone: break;
            }
        }
        showDragOutline();
        break;
    case TDrawingState::dsTranslate:
        // Only the distance since the last event is applied. From base (100, 100), a move to (110,
        // 105) shifts by (10, 5); the base then moves along, so going on to (112, 105) shifts by 2
        // more pixels and not by 12.
        GraphicsList->TranslateSelectedFigures(p - DrawingBasePoint);
        DrawingBasePoint = p;
        showDragOutline();
        break;
    case TDrawingState::dsNotDrawing:
    case TDrawingState::dsNewFigure:
        // With no drag in progress, the cursor only shows whether a press here would grab a
        // handle.
        if (GraphicsList->GetSelectedHandleAtPoint(at.x(), at.y()) != TDrawingHandle::dhNone)
            Image_Webcam->setCursor(Qt::SizeAllCursor);
        else
            Image_Webcam->unsetCursor();
        break;
    }
}

void TfrmScreenshot::mouseUp()
{
    if (DrawingState == TDrawingState::dsStretchCorner || DrawingState == TDrawingState::dsTranslate) {
        Image_Webcam->unsetCursor();
        // The corners may have been dragged across each other, so they are put in order before the
        // figure is redrawn and converted.
        if (GraphicsList)
            if (TVectorGraphicsNode* selected = GraphicsList->GetSelectedNode())
                selected->StandardizeOrder();
        DrawingNode = nullptr;
        DrawAllFigures(THighLightSelectedFigure::sfHighlightSelectedFigure);
    }
    DrawingState = TDrawingState::dsNotDrawing;
    // The spectrum is recalculated once on release and not during the drag. A live camera uses the
    // new region at its next snapshot.
    if (LoadedImage)
        UpdateSpectrumFromImage();
}

// ---- device type 0 ---------------------------------------------------------------------------

TfrmScreenshot* frmScreenshot()
{
    return instance();
}

// One index shared by the form and the settings panel: a start resets it to 0, and the panel
// writes the format it applies.
int& WebcamFormatIndex()
{
    static int index = 0;
    return index;
}

namespace {

// Keeps no state of its own. Each call looks up the form and reports failure or does nothing when
// there is none.
class WebcamDevice : public DeviceDriver {
public:
    void getDeviceList(std::vector<std::string>& list) override
    {
        if (TfrmScreenshot* f = frmScreenshot())
            f->WebcamGetDeviceList(list);
    }
    bool connect(int index) override
    {
        // The form can be destroyed while a snapshot waits for its frame, so it is held through a
        // QPointer and tested again after each one.
        QPointer<TfrmScreenshot> f = frmScreenshot();
        const TSpectrometer* s = activeSpectrometer();
        if (!f || !s)
            return false;
        f->LiveAcquisition = true;
        f->LoadedImage = false;
        f->show();
        f->ConnectCam(s->DeviceID);
        if (!f->isConnected)
            return false;
        TMeasurement* m = acquisitionHost().currentMeasurement();
        Spek_Type scratch;
        // Without a current measurement the snapshots still run, and their data go into the
        // scratch spectrum and are dropped.
        Spek_Type& raw = m && m->RawSpec ? *m->RawSpec : scratch;
        const double now = TickCountMs();
        // A camera that delivers no picture is said once, not at every snapshot.
        if (!f->GetSnapShot(raw, index, false, now) || !f)
            return f && f->isConnected;
        // The state is read while the form is known to exist; the loop below may lose it. A camera
        // that delivered no picture has already returned above and still counts as connected.
        const bool result = f->isConnected;
        for (int i = 0; i < 2 && f; ++i)
            f->GetSnapShot(raw, index, true, now);
        return result;
    }
    bool read(Spek_Type& spek, int index, const AcquisitionContext& context) override
    {
        TfrmScreenshot* f = frmScreenshot();
        return f && f->isConnected && f->GetSnapShot(spek, index, true, context.FirstTickCount);
    }
    bool disconnect() override
    {
        TfrmScreenshot* f = frmScreenshot();
        if (!f)
            return false;
        f->hide();
        f->DisConnectCam();
        // The flag is read after the disconnect, which has cleared it, and before the exposure
        // field gets its original limits back.
        const bool released = !f->isConnected;
        f->restoreExposureField();
        f->LiveAcquisition = false;
        return released;
    }
    void setExposure(int, double ms) override
    {
        // Halves go to the nearest even number under the default rounding mode: 2.5 becomes 2 and
        // 3.5 becomes 4.
        if (TfrmScreenshot* f = frmScreenshot())
            f->SetExposureTimeWebcam(static_cast<int>(std::nearbyint(ms)));
    }
};

} // namespace

void WebcamShowPropertyDialog()
{
    ShowMessage(TfrmScreenshot::NoPropertyDialogText);
}

DeviceDriver& webcamDevice()
{
    // Built on the first call and kept until the program ends; callers hold a reference and must
    // not delete it.
    static WebcamDevice device;
    return device;
}

} // namespace ardeno
