#pragma once
// The webcam and picture form: a video camera used as a spectrometer (device type 0) and a
// stored picture turned into a spectrum. The spectrum is the brightness profile across a
// rectangular region of interest (ROI) of the picture, which the user places and resizes
// with the mouse. In live mode the acquisition reads camera frames; in image mode every
// change of an option or of the ROI recomputes a spectrum of the current spectra view.

#include "acquisition/DeviceDriver.h"
#include "acquisition/ImageSpectrum.h"
#include "acquisition/VectorGraphics.h"

#include <QDialog>
#include <QImage>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace ardeno {

class TFrameSpectra;

namespace platform {
class SpinEdit;
class TWCamera;
} // namespace platform

// What the form asks of the main window.
class ScreenshotHost {
public:
    virtual ~ScreenshotHost() = default;
    // The spectra view the picture's spectrum goes to (null when none).
    virtual TFrameSpectra* currentSpectraFrame() = 0;
    virtual void ChangeAxis(int axis, int code) = 0;
    virtual void SetRibbons() = 0;
    // The Acquire tab's exposure field and its label.
    virtual platform::SpinEdit* exposureField() = 0;
    virtual QLabel* exposureLabel() = 0;
};

// The picture control: shows its picture (centred, scaled down to fit, proportional) and
// hands its mouse events to the form.
class TWebcamImage : public QWidget {
    Q_OBJECT
public:
    explicit TWebcamImage(QWidget* parent);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

enum class TDrawingState { dsNotDrawing, dsNewFigure, dsStretchCorner, dsTranslate };

class TfrmScreenshot : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* Caption = "webcam spectrum image";
    static constexpr const char* NoCameraCaption = "Webcam: none";
    static constexpr const char* ExposureExponentLabel = "exp. (2^x sec)";
    static constexpr const char* ExposureMsLabel = "exposure (msec)";
    static constexpr const char* ImageLegendPrefix = "spectrum created from: ";
    static constexpr const char* LoadCaption = "Load spectrum image file";
    static constexpr const char* LoadFilter = " all spectrum images (*.bmp, *.jpg, *.gif, *.png )|*.BMP; *.JPG; *.GIF; *.PNG";
    // How long a snapshot waits for the camera's first frame.
    static constexpr int FrameTimeoutMs = 3000;
    static std::string noFormatText(const std::string& camera);
    static std::string noFrameText();
    static std::string unreadablePictureText(const std::string& file);
    static constexpr const char* NoPropertyDialogText = "The camera has no settings dialog of its own.";

    TfrmScreenshot(std::unique_ptr<ScreenshotHost> host, QWidget* parent = nullptr);
    ~TfrmScreenshot() override;

    // State.
    QImage ScreenshotBitmap;
    std::unique_ptr<TVectorGraphicsList> GraphicsList;
    TVectorGraphicsNode* DrawingNode = nullptr;
    TDrawingState DrawingState = TDrawingState::dsNotDrawing;
    TDrawingTool DrawingTool = TDrawingTool::dtSelectTool;
    TDrawingHandle DrawingHandle = TDrawingHandle::dhNone;
    QPoint DrawingBasePoint;
    bool LiveAcquisition = false;
    bool LoadedImage = false;
    bool isConnected = false;
    bool FlipSpectrum = false;
    bool UseSpectrumROI = true; // as its check box
    bool UseWlRange = false;
    int StartWl = 0, EndWl = 0;
    QPoint PointA, PointB;
    bool BlueOK = true, GreenOK = true, RedOK = true;
    std::string imagefilename;

    // Components.
    QGroupBox* AdvPanel2 = nullptr;
    QCheckBox* cbFlipSpectrum = nullptr;
    QCheckBox* cbUseROI = nullptr;
    QCheckBox* cbWlRange = nullptr;
    QSpinBox* eStartWl = nullptr;
    QSpinBox* eEndWl = nullptr;
    QGroupBox* AdvGroupBox1 = nullptr;
    QLabel* lBlue = nullptr;
    QLabel* lGreen = nullptr;
    QLabel* lRed = nullptr;
    QPushButton* ambFullPicture = nullptr;
    QPushButton* AdvMetroButton1 = nullptr;
    QScrollArea* ascbImageScrollBox = nullptr;
    TWebcamImage* Image_Webcam = nullptr;
    platform::TWCamera* WCamera = nullptr;

    // The camera routines of device type 0.
    void WebcamGetDeviceList(std::vector<std::string>& deviceList) const;
    bool WebcamStart();
    bool WebcamStop();

    void ConnectCam(const std::string& cameraName);
    void DisConnectCam();
    // Grabs the latest frame (waiting up to FrameTimeoutMs for the first one); with spectrum
    // also converts it into spek. False, with a message, when no frame arrived.
    bool GetSnapShot(Spek_Type& spek, int deviceIndex, bool spectrum, double firstTickCount);
    void SetExposureTimeWebcam(int exptime);
    // Image mode: the loaded picture into the current spectra view's picture spectrum.
    void UpdateSpectrumFromImage();
    void SetClippingLabels();
    void DrawAllFigures(THighLightSelectedFigure highlightSelected);

    // "load pic".
    void AdvMetroButton1Click();

    // The settings dialog changed the options or the ROI corners: the controls show them.
    void ApplyParamsWebcam();

    // The exposure field as it was before a camera changed it.
    void restoreExposureField();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void optionChanged();
    void cbUseROIClick(bool checked);
    void cbWlRangeClick(bool checked);
    void enableRangeEdits(bool enabled);
    void createRoi();
    void readOptions();
    // Converts the picture (ROI or whole) into spek; false when there is nothing to convert.
    bool convertPicture(Spek_Type& spek, const QImage& picture, double seconds);
    std::optional<QImage> waitForFrame();
    void showDragOutline();
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);
    void mouseMove(QPoint at);
    void mouseUp();

    std::unique_ptr<ScreenshotHost> host_;
    QString pictureFolder_;
    // The exposure field's range before a camera set its own.
    struct FieldRange {
        double minimum, maximum, step;
    };
    std::optional<FieldRange> fieldRange_;
};

// The program's one form (created with the main window), null while there is none.
TfrmScreenshot* frmScreenshot();
// Index of the camera format in use within the camera's formats.
int& WebcamFormatIndex();
// The driver of device type 0.
DeviceDriver& webcamDevice();
// The camera's own settings dialog; cameras through Qt Multimedia have none, which is said.
void WebcamShowPropertyDialog();

} // namespace ardeno
