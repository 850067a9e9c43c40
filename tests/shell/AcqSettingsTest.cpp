// The acquisition settings dialog on the main window as the program creates it: opened from
// the Acquire tab on the connected simulated ASEQ spectrometer, applied, saved and loaded,
// the settings file the connect command loads, and the laser page against simulated lasers.

#include "ShellFixture.h"

#include "acquisition/AcqSettingsDialog.h"
#include "acquisition/AndorDriver.h"
#include "acquisition/AseqDriver.h"
#include "acquisition/AvantesDriver.h"
#include "acquisition/BrennixDriver.h"
#include "acquisition/OceanOpticsDriver.h"
#include "acquisition/CalibrateDialog.h"
#include "acquisition/SerialLasers.h"
#include "core/Edition.h"
#include "acquisition/DevicePanels.h"
#include "core/EventPump.h"
#include "core/FileIO.h"
#include "platform/ribbon/RibbonControls.h"
#include "support/SerialPeer.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMenu>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

using namespace ardeno;

namespace {

// The settings dialog's helpers over the live main window of either edition set-up (Base).
template <class Base> class SettingsDialogFixture : public Base {
protected:
    TFrameAcquisition& connected()
    {
        this->create();
        Base::action("ActionCreateAcquisitionPage")->trigger();
        TFrameAcquisition* frame = test::connectAseq(*this->win, 5);
        EXPECT_NE(frame, nullptr);
        return *frame;
    }
    // Runs the settings command; `use` works the modal dialog while it is open.
    void withSettingsDialog(const std::function<void(TAcqSettingsDia&)>& use)
    {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* dia = this->win->template findChild<TAcqSettingsDia*>("AcqSettingsDia");
            ASSERT_NE(dia, nullptr);
            opened = true;
            use(*dia);
            dia->template findChild<QPushButton*>("ambClose")->click();
        });
        Base::action("ActionAcqSettings")->trigger();
        EXPECT_TRUE(opened);
    }
    // A picture of a window for a look by eye, when ARDENO_SCREENSHOT_DIR names a folder.
    static void picture(QWidget& w, const char* name)
    {
        const QString dir = qEnvironmentVariable("ARDENO_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            EXPECT_TRUE(w.grab().save(dir + "/" + name + ".png"));
        }
    }
    template <class T> static T* in(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
};

using AcqSettings_ = SettingsDialogFixture<test::LiveShellFixture>;

} // namespace

// The live-processing checks follow what the build offers: screening or the mixture analysis
// take the output value's place.
TEST_F(AcqSettings_, LiveProcessingChecksFollowTheOfferedSwitches)
{
    const struct {
        const char* what;
        bool screening, mixture;
        bool outputShown, screeningShown, mixtureShown;
    } cases[] = {
        {"neither", false, false, true, false, false},
        {"screening", true, false, false, true, false},
        {"mixture", false, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        coreSettings().ScreeningAvailable = c.screening;
        coreSettings().MixAnalysisAvailable = c.mixture;
        connected();
        withSettingsDialog([&](TAcqSettingsDia& dia) {
            // The checks' page need not be the open one.
            EXPECT_EQ(!in<QCheckBox>(dia, "aocbAcqPPOutput")->isHidden(), c.outputShown);
            EXPECT_EQ(!in<QCheckBox>(dia, "aocbAcqPPScreening")->isHidden(), c.screeningShown);
            EXPECT_EQ(!in<QWidget>(dia, "Acquire_Screening_Settings")->isHidden(), c.screeningShown);
            EXPECT_EQ(!in<QCheckBox>(dia, "aocbAcqPPMixAnalysis")->isHidden(), c.mixtureShown);
        });
        win.reset();
    }
}

// Unconnected the command says there is nothing to set; connected it opens the dialog on the
// measurement's values, and Apply hands the edited values to the measurement, the device and
// the ribbon.
TEST_F(AcqSettings_, OpenedFromTheRibbonAndApplied)
{
    create();
    action("ActionCreateAcquisitionPage")->trigger();
    action("ActionAcqSettings")->trigger();
    ASSERT_FALSE(prompts->shown.empty());
    EXPECT_EQ(prompts->shown.back(), NothingToSetText);
    ASSERT_NE(win->findChild<QWidget*>("agbAcqSettings"), nullptr);
    win.reset();

    TFrameAcquisition& frame = connected();
    TMeasurement& m = *frame.Measurement;
    withSettingsDialog([&](TAcqSettingsDia& dia) {
        EXPECT_EQ(dia.windowTitle(), AcqSettingsCaption);
        picture(dia, "acq-settings");
        EXPECT_EQ(in<platform::SpinEdit>(dia, "aseAcqExpTime")->value(), 5);
        ASSERT_NE(in<QWidget>(dia, "apASEQ"), nullptr);
        // The device calibrates itself: no user calibration until the own one is chosen.
        EXPECT_FALSE(in<QGroupBox>(dia, "agbCalibration")->isEnabled());
        auto* source = in<platform::RadioGroup>(dia, "aorgASEQCalibration");
        source->item(1)->click();
        EXPECT_TRUE(in<QGroupBox>(dia, "agbCalibration")->isEnabled());
        EXPECT_TRUE(in<QCheckBox>(dia, "aocbASEQreverseY")->isVisibleTo(&dia));

        in<platform::SpinEdit>(dia, "aseAcqExpTime")->setValue(12);
        in<QCheckBox>(dia, "aocbAcqAveraging")->setChecked(true);
        in<platform::SpinEdit>(dia, "aseAcqAveragingNumber")->setValue(4);
        auto* mode = in<QComboBox>(dia, "aocbAcquisitionmode");
        mode->setCurrentIndex(4);
        emit mode->activated(4);
        EXPECT_EQ(m.AcquisitionMode, 4); // at once, before Apply
        in<platform::RadioGroup>(dia, "aorgCalibPolynomOrder")->item(0)->click();
        in<QLineEdit>(dia, "aeCoeffA")->setText("10");
        emit in<QLineEdit>(dia, "aeCoeffA")->editingFinished();
        in<QLineEdit>(dia, "aeCoeffB")->setText("0.5");
        emit in<QLineEdit>(dia, "aeCoeffB")->editingFinished();
        in<QCheckBox>(dia, "aocbDarkSubtraction")->click(); // off, and sensitivity with it
        in<QPushButton>(dia, "ambApply")->click();
    });
    const TSpectrometer& s = *m.Spectrometer;
    EXPECT_EQ(s.Parameters.ExposureTime(), 12);
    EXPECT_TRUE(m.Averaging);
    EXPECT_EQ(m.AverageNumber, 4);
    EXPECT_EQ(s.Parameters.x_coefficients, (std::vector<double>{10, 0.5}));
    EXPECT_FALSE(aseqDriver().AseqInternalCalibration);
    EXPECT_FALSE(aseqDriver().AseqDarkSubtraction);
    EXPECT_FALSE(aseqDriver().AseqSensitivityCorrection);
    EXPECT_EQ(acquireControls(*win).aseAcqExpTime->value(), 12);
    EXPECT_TRUE(acquireControls(*win).aocbAcqAveraging->isChecked());
}

// The coefficients the dialog stores: the edits up to the first "0", never more than the
// chosen order has, and nothing of an earlier, longer list left behind.
TEST_F(AcqSettings_, CoefficientChain)
{
    TFrameAcquisition& frame = connected();
    TMeasurement& m = *frame.Measurement;
    aseqDriver().AseqInternalCalibration = false; // the user's calibration applies
    const struct {
        int order;
        std::vector<const char*> edits;
        std::vector<double> stored;
    } cases[] = {
        {3, {"1.5", "0.02", "0", "3", "4"}, {1.5, 0.02}},
        {0, {"400", "0.25", "1e-5", "2e-9", "0"}, {400, 0.25}},
        {1, {"400", "0.25", "1e-5", "2e-9", "0"}, {400, 0.25, 1e-5}},
        {3, {"400", "0.25", "1e-5", "2e-9", "1e-12"}, {400, 0.25, 1e-5, 2e-9, 1e-12}},
        {2, {"0", "0.25", "1e-5", "2e-9", "1e-12"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        m.Spectrometer->Parameters.x_coefficients = {9, 9, 9, 9, 9};
        TAcqSettingsDia dia(m, devicetype::Aseq, win.get());
        for (int k = 0; k < 5; ++k) {
            QLineEdit* e = in<QLineEdit>(dia, (std::string("aeCoeff") + char('A' + k)).c_str());
            e->setText(c.edits[static_cast<std::size_t>(k)]);
            emit e->editingFinished();
        }
        in<platform::RadioGroup>(dia, "aorgCalibPolynomOrder")->item(c.order)->click();
        dia.ApplySettings();
        EXPECT_EQ(m.Spectrometer->Parameters.x_coefficients, c.stored);
    }
    // A text that is not a number is refused with the conversion message.
    TAcqSettingsDia dia(m, devicetype::Aseq, win.get());
    QLineEdit* a = in<QLineEdit>(dia, "aeCoeffA");
    a->setText("4x");
    emit a->editingFinished();
    ASSERT_FALSE(prompts->shown.empty());
    EXPECT_NE(prompts->shown.back().find("4x"), std::string::npos);
}

// Save Settings, change the controls, Load Settings: the controls are as they were saved.
// A damaged file names itself and keeps what was read before the damage.
TEST_F(AcqSettings_, SaveChangeLoad)
{
    TFrameAcquisition& frame = connected();
    TMeasurement& m = *frame.Measurement;
    TAcqSettingsDia dia(m, devicetype::Aseq, win.get());
    AcqSettings s = dia.values();
    s.exposureTime = 33;
    s.acquisitionMode = 3;
    s.averaging = true;
    s.averagesNumber = 7;
    s.polynomOrder = 2;
    s.coefficients = {350, 0.2, -2e-5, 1e-9, 0};
    s.liveSaving.on = true;
    s.liveSaving.folder = path("live/");
    s.liveSaving.stem = "run";
    s.liveSaving.saveType = 2;
    s.spectrumNames.stem = "probe ";
    s.postProcessing.derivative = true;
    s.aseq.calibration = 1;
    s.aseq.sensitivityCorrection = true;
    dia.showValues(s);

    FileDialogAnswer answer;
    answer.fileNames = {path("mine")};
    prompts->fileAnswers.push_back(answer);
    dia.findChild<QPushButton*>("ambSaveSettings")->click();
    ASSERT_TRUE(fileExists(path("mine.tqas")));
    EXPECT_EQ(prompts->fileDialogs.back().filter, "Ardeno acquisition settings (*.tqas)");
    const AcqSettings saved = dia.values();

    dia.showValues(AcqSettings{});
    EXPECT_NE(dia.values(), saved);
    answer.fileNames = {path("mine.tqas")};
    prompts->fileAnswers.push_back(answer);
    dia.findChild<QPushButton*>("ambLoadSettings")->click();
    EXPECT_EQ(dia.values(), saved);
    EXPECT_EQ(AcqSettingsFolder(), tmp.path().toStdString() + "/");

    // Cut inside the "coefficients" entry: the entries before it are loaded, the error names
    // the file.
    const std::vector<std::uint8_t> bytes = readWholeFile(path("mine.tqas"));
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t cut = text.find("coefficients") + 16;
    writeFileAtomically(path("cut.tqas"), std::string_view(text).substr(0, cut));
    dia.showValues(AcqSettings{});
    prompts->shown.clear();
    answer.fileNames = {path("cut.tqas")};
    prompts->fileAnswers.push_back(answer);
    dia.findChild<QPushButton*>("ambLoadSettings")->click();
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_NE(prompts->shown[0].find(path("cut.tqas")), std::string::npos);
    EXPECT_NE(prompts->shown[0].find("Stream read error"), std::string::npos);
    EXPECT_EQ(dia.values().exposureTime, 33);
    EXPECT_EQ(dia.values().averagesNumber, 7);
    EXPECT_EQ(dia.values().coefficients, AcqSettings{}.coefficients);
}

// The connect command loads the settings file the option names and applies it.
TEST_F(AcqSettings_, ConnectLoadsTheDeviceSettingsFile)
{
    AcqSettings s;
    s.exposureTime = 37;
    s.averaging = true;
    s.averagesNumber = 3;
    s.aseq.darkSubtraction = false;
    AcqSettingsWriteOptions o;
    o.deviceType = devicetype::Aseq;
    const std::string file = path("device.tqas");
    writeFileAtomically(file, encodeAcqSettings(s, o));

    create();
    options().Acquire_ASEQ_Settings = file;
    action("ActionCreateAcquisitionPage")->trigger();
    action("ActionAcqASEQ")->trigger();
    action("ActionAcqConnect")->trigger();
    TMeasurement& m = *win->CurrentAcquisitionFrame->Measurement;
    ASSERT_TRUE(m.Spectrometer->Connected);
    EXPECT_TRUE(m.Averaging);
    EXPECT_EQ(m.AverageNumber, 3);
    EXPECT_FALSE(aseqDriver().AseqDarkSubtraction);
    EXPECT_EQ(acquireControls(*win).aseAcqExpTime->value(), 37);
    EXPECT_EQ(m.Spectrometer->Parameters.ExposureTime(), 37);
}

// A panel for every device kind but those named here: each fills from its driver, applies
// to it and carries its file block. The panels this edition does not offer are named too.
TEST_F(AcqSettings_, DevicePanelsFollowTheDrivers)
{
    create();
    constexpr int NoPanel[] = {devicetype::Pyxo, devicetype::GalvaneOptics, devicetype::Spectryx};
    constexpr int NotOffered[] = {devicetype::Avantes}; // its settings are not offered in these editions
    for (int type = 0; type < devicetype::Count; ++type) {
        SCOPED_TRACE(type);
        const bool panelKind = std::find(std::begin(NoPanel), std::end(NoPanel), type) == std::end(NoPanel);
        std::unique_ptr<DevicePanel> panel = makeDevicePanel(type);
        if (!panelKind) {
            EXPECT_EQ(panel, nullptr) << "a panel for a kind that has none";
            continue;
        }
        ASSERT_NE(panel, nullptr) << "a driver without its panel";
        const bool offered = std::find(std::begin(NotOffered), std::end(NotOffered), type) == std::end(NotOffered);
        EXPECT_EQ(panel->offered(), offered);
        TSpectrometer device;
        device.DeviceType = type;
        TMeasurement m;
        panel->fill(device, m);
        panel->apply(device, m);
        // The block read from a file comes back out of the controls: the file of this kind
        // written from either record is the same.
        AcqSettings a;
        a.webcam = {1, 2, 300, 40, true, true, true, 450, 650, 1};
        a.brennix = {false, true, 0};
        a.avantes.startPixel = 10;
        a.avantes.stopPixel = 2000;
        a.avantes.triggerMode = 2;
        a.avantes.defectPixels = {"12"};
        a.oceanOptics = {true, false, false, true, 3};
        a.andor.readoutMode = 1;
        a.andor.centre = 64;
        a.wasatch = {false, true, 15, true, 70};
        a.aseq = {1, true, 2, 3, false, true};
        panel->load(a);
        AcqSettings b;
        panel->save(b);
        AcqSettingsWriteOptions o;
        o.deviceType = type;
        EXPECT_EQ(encodeAcqSettings(b, o), encodeAcqSettings(a, o));
    }
}

namespace {

// The simulator's wavelength of a pixel (its stored calibration).
double simulatedWavelength(double pixel)
{
    const double x = pixel / 3647.0;
    return 200.0 + 900.0 * x - 15.0 * x * x;
}

double polynomial(const std::vector<double>& c, double x)
{
    double v = 0;
    for (std::size_t k = c.size(); k-- > 0;)
        v = v * x + c[k];
    return v;
}

// Ticks each table row whose found peak lies within tolerance of a line of the lamp, with that
// line as its desired position; the rows ticked.
int tickLampLines(TCalibrateDia& dia, const std::vector<double>& lines, const std::function<double(double)>& toLine)
{
    QTableWidget* t = dia.table();
    int ticked = 0;
    for (int r = 0; r < t->rowCount(); ++r) {
        const double found = t->item(r, 2)->text().toDouble();
        for (double line : lines)
            if (std::abs(toLine(found) - line) < 1.0) {
                t->item(r, 1)->setCheckState(Qt::Checked);
                if (auto* box = qobject_cast<QComboBox*>(t->cellWidget(r, 3)))
                    box->setCurrentIndex(box->findText(QString::number(line, 'f', 2)));
                else
                    t->item(r, 3)->setText(QString::number(line, 'f', 2));
                ++ticked;
            }
    }
    return ticked;
}

} // namespace

// The whole way of a user calibration: the simulated spectrometer switched to pixel data in
// the settings dialog, a spectrum of its lamp acquired, the lamp's lines found and fitted in
// the calibration window (3rd order), applied, and switched on with "calibr. x axis": every
// pixel then lands on the wavelength the device has stored for it.
TEST_F(AcqSettings_, CalibrateOnTheSimulatedLamp)
{
    TFrameAcquisition& frame = connected();
    TMeasurement& m = *frame.Measurement;
    // Without coefficients the switch refuses.
    action("ActionAcqUseCalibration")->trigger();
    EXPECT_EQ(prompts->shown.back(), NoCalibrationCoefficientsText);
    EXPECT_FALSE(m.UseCalibration);
    EXPECT_FALSE(action("ActionAcqUseCalibration")->isChecked());
    action("ActionAcqCalibrate")->trigger();
    EXPECT_EQ(prompts->shown.back(), calibtext::NoSpectrum);

    withSettingsDialog([&](TAcqSettingsDia& dia) {
        in<platform::RadioGroup>(dia, "aorgASEQCalibration")->item(1)->click();
        in<QPushButton>(dia, "ambApply")->click();
    });
    ASSERT_FALSE(aseqDriver().AseqInternalCalibration);
    // A well exposed, averaged spectrum of the lamp.
    acquireControls(*win).aseAcqExpTime->setValue(100);
    acquireControls(*win).aocbAcqAveraging->click();
    acquireControls(*win).aseAcqAveragingNumber->setValue(8);
    action("ActionAcqAcquire")->trigger();
    ASSERT_EQ(frame.acqu_frame->Spektren.size(), 1u);
    ASSERT_EQ(frame.acqu_frame->Spektren[0]->xachse, 8); // pixels

    action("ActionAcqCalibrate")->trigger();
    auto* dia = win->findChild<TCalibrateDia*>("CalibrateDia");
    ASSERT_NE(dia, nullptr);
    EXPECT_TRUE(dia->ForAcquisition);
    auto* lamp = in<QComboBox>(*dia, "acbCalibLampType");
    const int simulated = lamp->findText("simulated lamp");
    ASSERT_GT(simulated, 0);
    lamp->setCurrentIndex(simulated);
    emit lamp->activated(simulated);
    EXPECT_EQ(in<platform::RadioGroup>(*dia, "aorgCalibPolynomOrder")->itemIndex(), 2);
    const std::vector<double> lines = {253.7, 435.8, 546.1, 578.0, 656.3, 763.5, 811.5, 1014.0};
    EXPECT_EQ(tickLampLines(*dia, lines, simulatedWavelength), 8);
    in<QPushButton>(*dia, "ambCalculate")->click();
    EXPECT_EQ(in<QLabel>(*dia, "lChiSquare")->text(), "correlation:\r\n1.000000");
    EXPECT_NE(QApplication::clipboard()->text().indexOf("3rd order"), -1);
    in<QPushButton>(*dia, "ambApply")->click();
    picture(*dia, "acq-calibration");

    action("ActionAcqUseCalibration")->trigger();
    EXPECT_TRUE(m.UseCalibration);
    EXPECT_TRUE(win->findChild<QToolButton*>("agbAcqUseCalibration")->isChecked());
    EXPECT_TRUE(action("ActionAcqCalibrate")->isChecked());
    const std::vector<double>& c = m.Spectrometer->Parameters.x_coefficients;
    ASSERT_EQ(c.size(), 4u);
    const std::vector<double>& stored = aseqDriver().AseqWavelengths[0];
    double worst = 0;
    for (std::size_t p = 0; p < stored.size(); ++p)
        worst = std::max(worst, std::abs(polynomial(c, static_cast<double>(p)) - stored[p]));
    EXPECT_LT(worst, 0.05);
    // The live spectrum is shown on the calibrated wavelength axis.
    EXPECT_EQ(frame.acqu_frame->Spektren.back()->xachse, 1);
    dia->close();
}

// In a spectra view the window converts the selected spectrum's own axis, with an undo step;
// it refuses a wavenumber axis, too few points and a chain without coefficients.
TEST_F(AcqSettings_, CalibrateASpectrumInAView)
{
    create();
    action("ActionCreateSpectraPage")->trigger();
    TFrameSpectra& v = view();
    std::vector<double> y(200, 1.0);
    for (int i = 0; i < 200; ++i)
        for (double centre : {40.0, 90.0, 150.0})
            y[static_cast<std::size_t>(i)] += 100 * std::exp(-0.5 * std::pow((i - centre) / 2.0, 2));
    v.Spektren.push_back(test::record(xunit::Pixel, yunit::Counts, 0, 1, y));
    v.Spektren.back()->Text1 = "pixels";
    v.Spektren.push_back(test::record(xunit::Wavenumber, yunit::Counts, 4000, -2, y));
    v.Spektren.back()->Text1 = "wavenumbers";
    v.Achsen.XTyp = xunit::Pixel; // the view shows its first spectrum's axis
    for (const SpekPtr& s : v.Spektren)
        v.ChartAddSpectrum(s.get(), false);
    v.ReCalcPlotSpectra();

    action("ActionXAxisPixelCal")->trigger();
    auto* dia = win->findChild<TCalibrateDia*>("CalibrateDia");
    ASSERT_NE(dia, nullptr);
    EXPECT_FALSE(dia->ForAcquisition);
    ASSERT_EQ(dia->table()->rowCount(), 3);

    // Two points cannot carry a 2nd-order fit.
    in<platform::RadioGroup>(*dia, "aorgCalibPolynomOrder")->item(1)->click();
    const auto nm = [](double pixel) { return 400 + 0.5 * pixel; };
    for (int r = 0; r < 2; ++r) {
        dia->table()->item(r, 1)->setCheckState(Qt::Checked);
        dia->table()->item(r, 3)->setText(QString::number(nm(dia->table()->item(r, 2)->text().toDouble())));
    }
    in<QPushButton>(*dia, "ambCalculate")->click();
    EXPECT_EQ(prompts->shown.back(), "Calculation not possible.\r\nDefine at least 3 points for this polynomial order");

    in<platform::RadioGroup>(*dia, "aorgCalibPolynomOrder")->item(0)->click();
    in<QPushButton>(*dia, "ambCalculate")->click();
    in<QPushButton>(*dia, "ambApply")->click();
    const Spek_Type& s = *v.Spektren[0];
    EXPECT_EQ(s.xachse, 1);
    EXPECT_NEAR(s.StartX, 400, 1e-6);
    EXPECT_NEAR(s.dX, 0.5, 1e-6);
    EXPECT_EQ(options().Process_Calibrate_order, 2);

    auto* list = in<QComboBox>(*dia, "aocbSpectra_List");
    list->setCurrentIndex(1);
    emit list->activated(1);
    in<QPushButton>(*dia, "ambApply")->click();
    EXPECT_EQ(prompts->shown.back(), calibtext::OnlyPixelsOrWavelength);
    list->setCurrentIndex(0);
    emit list->activated(0);
    in<QLineEdit>(*dia, "aeCoeffA")->setText("0");
    in<QPushButton>(*dia, "ambApply")->click();
    EXPECT_EQ(prompts->shown.back(), calibtext::NoCoefficients);

    action("ActionUndoStep")->trigger();
    EXPECT_EQ(v.Spektren[0]->xachse, 8);
    dia->close();
}

namespace {

void choosePort(TAcqSettingsDia& dia, const char* list, const std::string& port)
{
    auto* box = dia.findChild<QComboBox*>(QString::fromLatin1(list));
    ASSERT_NE(box, nullptr) << list;
    const int k = box->findText(QString::fromStdString(port));
    ASSERT_GE(k, 0) << port;
    box->setCurrentIndex(k);
}

} // namespace

TEST_F(AcqSettings_, LaserPageShownWithItsCaptionOnlyInTheLaserEdition)
{
    const struct {
        int edition;
        bool shown;
    } cases[] = {{builtEdition(), false}, {edition::Kwp, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        coreSettings().EditionVariant = c.edition;
        connected();
        withSettingsDialog([&](TAcqSettingsDia& dia) {
            auto& pages = *in<QTabWidget>(dia, "aopAcquisitionSettings");
            const int tab = pages.indexOf(in<QWidget>(dia, "apVelquorLaser"));
            ASSERT_GE(tab, 0);
            EXPECT_EQ(pages.isTabVisible(tab), c.shown);
            if (!c.shown)
                return;
            EXPECT_EQ(pages.tabText(tab), "Velquor/Coherent laser");
            auto& velquor = *in<QCheckBox>(dia, "aocbUseVelquorLaser");
            auto& coherent = *in<QCheckBox>(dia, "aocbUseCoherentLaser");
            EXPECT_EQ(velquor.text(), "use & control Velquor laser");
            EXPECT_EQ(coherent.text(), "use & control Coherent Sapphire laser");
            // One laser at a time.
            velquor.click();
            coherent.click();
            EXPECT_FALSE(velquor.isChecked());
            velquor.click();
            EXPECT_FALSE(coherent.isChecked());
        });
        win.reset();
    }
}

// A port that does not answer fails the connect and leaves the laser off; the port then chosen
// connects it.
TEST_F(AcqSettings_, LaserPageCoherentLaserConnectedOnApply)
{
    coreSettings().EditionVariant = edition::Kwp;
    test::SerialPeer laser("coherent"), silent("coherent", {"silent"});
    ASSERT_TRUE(laser.ready() && silent.ready());
    test::ScopedSerialPorts ports({laser.port(), silent.port()});
    TSpectrometer* d = connected().Measurement->Spectrometer;
    d->Coherent_Laser->FaultPolls = 1; // a silent laser fails within a second

    withSettingsDialog([&](TAcqSettingsDia& dia) {
        auto& coherent = *in<QCheckBox>(dia, "aocbUseCoherentLaser");
        EXPECT_EQ(in<QComboBox>(dia, "aocbSapphireComPort")->count(), 2);
        coherent.click();
        choosePort(dia, "aocbSapphireComPort", silent.port());
        in<QPushButton>(dia, "ambApply")->click();
        ASSERT_FALSE(prompts->shown.empty());
        EXPECT_EQ(prompts->shown.back(), "Coherent Laser: connection failed");
        EXPECT_FALSE(coherent.isChecked());
        EXPECT_FALSE(d->Use_Laser);
        EXPECT_FALSE(d->Coherent_Laser->Connected);

        coherent.click();
        choosePort(dia, "aocbSapphireComPort", laser.port());
        in<QPushButton>(dia, "ambApply")->click();
        EXPECT_TRUE(coherent.isChecked());
    });
    EXPECT_TRUE(d->Use_Laser);
    EXPECT_EQ(d->Laser_Type, 2);
    EXPECT_EQ(d->Parameters.ComPort, laser.port());
    EXPECT_TRUE(d->Coherent_Laser->Connected);

    // Opened again, the page shows the laser in use on its port.
    withSettingsDialog([&](TAcqSettingsDia& dia) {
        EXPECT_TRUE(in<QCheckBox>(dia, "aocbUseCoherentLaser")->isChecked());
        EXPECT_EQ(in<QComboBox>(dia, "aocbSapphireComPort")->currentText().toStdString(), laser.port());
    });
}

// Where the Oxxius laser is driven, the laser page connects it on its port and the Acquire
// tab's laser controls switch it, its shutter and its power and show its state.
TEST_F(AcqSettings_, LaserPageOxxiusLaserDrivenFromTheAcquireTab)
{
    coreSettings().OxxiusLaserAvailable = true;
    test::SerialPeer laser("oxxius");
    ASSERT_TRUE(laser.ready());
    test::ScopedSerialPorts ports({laser.port()});
    TSpectrometer* d = connected().Measurement->Spectrometer;
    ASSERT_NE(d->Oxxius_Laser, nullptr);
    withSettingsDialog([&](TAcqSettingsDia& dia) {
        auto& pages = *in<QTabWidget>(dia, "aopAcquisitionSettings");
        const int tab = pages.indexOf(in<QWidget>(dia, "apVelquorLaser"));
        EXPECT_TRUE(pages.isTabVisible(tab));
        EXPECT_EQ(pages.tabText(tab), "Oxxius laser");
        EXPECT_FALSE(in<QCheckBox>(dia, "aocbUseCoherentLaser")->isVisibleTo(&dia));
        auto& use = *in<QCheckBox>(dia, "aocbUseVelquorLaser");
        EXPECT_EQ(use.text(), "use & control Oxxius laser");
        use.click();
        choosePort(dia, "aocbComPort", laser.port());
        in<QPushButton>(dia, "ambApply")->click();
        EXPECT_TRUE(use.isChecked());
    });
    TOxxiusLaser& oxxius = *d->Oxxius_Laser;
    ASSERT_TRUE(oxxius.Connected);
    EXPECT_EQ(d->Parameters.ComPort, laser.port());
    win->SetRibbons();
    for (const char* name : {"agbAcqLaser", "agbAcqShutter", "acddLaserControl"})
        EXPECT_TRUE(win->findChild<QToolButton*>(name)->isEnabled()) << name;
    // The laser runs since it was connected.
    EXPECT_TRUE(action("ActionAcqLaser")->isChecked());
    EXPECT_EQ(win->findChild<QLabel*>("lSystemState")->text(), "Laser on");

    std::size_t sent = laser.commands().size();
    action("ActionAcqLaser")->trigger();
    EXPECT_FALSE(action("ActionAcqLaser")->isChecked());
    EXPECT_FALSE(oxxius.LaserRunning());
    action("ActionAcqShutter")->trigger();
    EXPECT_TRUE(action("ActionAcqShutter")->isChecked());
    win->findChild<QSlider*>("atbLaserPower")->setValue(30);
    EXPECT_EQ(win->findChild<QToolButton*>("acddLaserControl")->text(), "30% power");
    EXPECT_EQ(laser.commandsSince(sent),
              (std::vector<std::string>{"DL 0", "KEY?", "INT?", "DL?", "SH 1", "SH?", "IP 30"}));

    // Dropping the panel down polls the laser into it.
    sent = laser.commands().size();
    emit win->findChild<QMenu*>("acddLaserControlPanel")->aboutToShow();
    EXPECT_EQ(laser.commandsSince(sent).front(), "?BT");
    const QString params = win->findChild<QLabel*>("lLaserParams")->text();
    EXPECT_NE(params.indexOf("laser voltage: "), -1) << params.toStdString();
    EXPECT_EQ(win->findChild<QLabel*>("lSystemState")->text(), "Laser off");

    // The laser is released with the spectrometer.
    action("ActionAcqConnect")->trigger();
    EXPECT_FALSE(d->Connected);
    EXPECT_FALSE(oxxius.SerialConnection.isOpen());

    // A laser held by an exchange that does not end cannot be released: that is said, and
    // the spectrometer is released all the same.
    action("ActionAcqConnect")->trigger();
    d = measurement().Spectrometer;
    ASSERT_TRUE(d->Connected);
    ASSERT_TRUE(d->Oxxius_Laser->SerialConnection.isOpen());
    d->Oxxius_Laser->CommLocked = true;
    prompts->shown.clear();
    action("ActionAcqConnect")->trigger();
    EXPECT_EQ(prompts->shown, std::vector<std::string>{"Oxxius laser: disconnect not possible!"});
    EXPECT_FALSE(measurement().Spectrometer->Connected);
}

// A loaded file names the laser's port: the first listed port containing the name is chosen;
// a name no port has unticks the laser and, when it was to be used, says so.
TEST_F(AcqSettings_, LoadedLaserPortMatchedAgainstTheSystemsPorts)
{
    coreSettings().EditionVariant = edition::Kwp;
    const std::vector<std::string> two = {"/dev/ttyS0", "/dev/ttyS1"};
    const std::string select = "For laser control, please select a working COM port from the list!";
    const struct {
        std::vector<std::string> ports;
        const char* filePort;
        bool use;
        std::string message; // empty: none
        const char* chosen;
        bool ticked;
    } cases[] = {
        {{}, "ttyS1", true, " no COM ports present in the system: laser control not possible!", "", true},
        {two, "none", true, "no COM port information in Settings file.\r\n" + select, "/dev/ttyS1", true},
        {two, "ttyS1", true, "", "/dev/ttyS1", true},
        {two, "ttyQ9", true, "COM port: \"ttyQ9\" could not be found\r\n" + select, "/dev/ttyS0", false},
        {two, "ttyQ9", false, "", "/dev/ttyS0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filePort);
        test::ScopedSerialPorts ports(c.ports);
        AcqSettings s;
        s.laserUse = c.use;
        s.comPort = c.filePort;
        AcqSettingsWriteOptions o;
        o.deviceType = devicetype::Aseq;
        o.laserBlock = true;
        writeFileAtomically(path("laser.tqas"), encodeAcqSettings(s, o));
        connected();
        withSettingsDialog([&](TAcqSettingsDia& dia) {
            auto& port = *in<QComboBox>(dia, "aocbComPort");
            if (port.count() > 1)
                port.setCurrentIndex(1); // the earlier choice, kept only without a name to match
            prompts->shown.clear();
            FileDialogAnswer answer;
            answer.fileNames = {path("laser.tqas")};
            prompts->fileAnswers.push_back(answer);
            in<QPushButton>(dia, "ambLoadSettings")->click();
            if (c.message.empty())
                EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
            else
                EXPECT_EQ(prompts->shown, std::vector<std::string>{c.message});
            EXPECT_EQ(port.currentText().toStdString(), c.chosen);
            EXPECT_EQ(in<QCheckBox>(dia, "aocbUseVelquorLaser")->isChecked(), c.ticked);
        });
        win.reset();
    }
}

namespace {

// The vendor kinds are offered in the base edition.
class DevicePanels_ : public SettingsDialogFixture<test::VendorShellFixture> {
protected:
    void TearDown() override
    {
        avantesDriver().AvantesSettingsAvailable = false;
        SettingsDialogFixture::TearDown();
    }
    // The settings file the dialog saves, read back.
    AcqSettings saved(TAcqSettingsDia& dia)
    {
        FileDialogAnswer answer;
        answer.fileNames = {path("panel")};
        prompts->fileAnswers.push_back(answer);
        in<QPushButton>(dia, "ambSaveSettings")->click();
        AcqSettings s;
        EXPECT_TRUE(decodeAcqSettings(s, readWholeFile(path("panel.tqas")), {}));
        return s;
    }
};

template <class T> T& at(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c)
        throw std::runtime_error(std::string("no control ") + name);
    return *c;
}

} // namespace

// Each vendor module connected on the main window shows its panel in the settings dialog,
// filled from its driver; Apply hands the edited fields to the driver and Save writes them
// into the module's block of the file.
TEST_F(DevicePanels_, EachModuleShowsAppliesAndSavesItsPanel)
{
    avantesDriver().AvantesSettingsAvailable = true;
    const struct {
        const char* command;
        const char* panel;
        std::function<void(QWidget&)> edit;
        std::function<void()> applied;
        std::function<void(const AcqSettings&)> stored;
    } cases[] = {
        {"ActionAcqBrennix", "apBrennix",
         [](QWidget& p) {
             EXPECT_TRUE(at<QCheckBox>(p, "aocbTempComp").isChecked());
             at<platform::RadioGroup>(p, "aorgXtiming").item(0)->click();
             at<QCheckBox>(p, "aocbShowBlackPixels").click();
             at<QCheckBox>(p, "aocbTempComp").click();
         },
         [] {
             EXPECT_EQ(brennixDriver().BrennixXTiming, 1);
             EXPECT_TRUE(brennixDriver().BrennixShowBlackPixels);
             EXPECT_EQ(brennixDriver().BrennixTemperatureCompensation, 0);
         },
         [](const AcqSettings& s) { EXPECT_EQ(s.brennix, (BrennixBlock{false, true, 0})); }},
        {"ActionAcqOceanOptics", "apOceanOptics",
         [](QWidget& p) {
             EXPECT_FALSE(at<QCheckBox>(p, "aocb_TEC_CoolingOO").isEnabled()); // no cooler
             at<QCheckBox>(p, "aocbCorrElectricalDark").click();
             at<QCheckBox>(p, "aocbMaskDarkPixels").click();
             at<platform::RadioGroup>(p, "aorg_ExternalTriggerMode").item(3)->click();
         },
         [] {
             EXPECT_EQ(oceanOpticsDriver().OceanOpticsCorrectElectricalDark, 0);
             EXPECT_EQ(oceanOpticsDriver().OceanOpticsSkipDarkPixels, 0);
             EXPECT_EQ(oceanOpticsDriver().OceanOpticsTriggerMode, 3);
         },
         [](const AcqSettings& s) { EXPECT_EQ(s.oceanOptics, (OceanOpticsBlock{true, false, false, false, 3})); }},
        {"ActionAcqAndorCam", "apAndorCam",
         [](QWidget& p) {
             EXPECT_NE(at<QLabel>(p, "lAndorName").text().indexOf("Andor cam #12734"), -1);
             auto& readout = at<platform::RadioGroup>(p, "aorgReadoutMode");
             EXPECT_EQ(readout.itemCount(), 2); // no track modes outside the laser edition
             EXPECT_FALSE(at<platform::SpinEdit>(p, "aeAndorCenter").isVisibleTo(&p));
             readout.item(1)->click();
             EXPECT_TRUE(at<platform::SpinEdit>(p, "aeAndorCenter").isVisibleTo(&p));
             at<platform::SpinEdit>(p, "aeAndorCenter").setValue(64);
             at<platform::SpinEdit>(p, "aeAndorHeight").setValue(10);
             at<platform::SpinEdit>(p, "aseDetectorTemp").setValue(-50);
             at<platform::RadioGroup>(p, "aorgShutterMode").item(3)->click();
             at<QCheckBox>(p, "aocbAndorFlipXDirection").click();
         },
         [] {
             const AndorDriver& d = andorDriver();
             EXPECT_EQ(d.AndorReadMode, 3);
             EXPECT_EQ(d.AndorSingleTrackCentre, 64);
             EXPECT_EQ(d.AndorSingleTrackHeight, 10);
             EXPECT_EQ(d.AndorTargetTemperature, -50);
             EXPECT_EQ(d.AndorShutterMode, 4);
             EXPECT_TRUE(d.AndorFlipX);
         },
         [](const AcqSettings& s) {
             EXPECT_EQ(s.andor.readoutMode, 1);
             EXPECT_EQ(s.andor.centre, 64);
             EXPECT_EQ(s.andor.detectorTemp, -50);
             EXPECT_EQ(s.andor.shutterMode, 3);
             EXPECT_TRUE(s.andor.flipX);
         }},
        {"ActionAcqAvantes", "apAvantes",
         [](QWidget& p) {
             EXPECT_NE(at<QLabel>(p, "lAvantesName").text().indexOf("SN: #SIM-10001"), -1);
             at<platform::SpinEdit>(p, "aeLaserDelay").setValue(100); // 5 ticks of the laser clock
             at<platform::SpinEdit>(p, "aeStartPixel").setValue(10);
             at<platform::RadioGroup>(p, "aorgTriggerMode").item(2)->click();
             at<QPlainTextEdit>(p, "mDefectPixels").setPlainText("17\n300");
         },
         [] {
             const AvantesDriver::AvantesSettings a = avantesDriver().AvantesReadSettings(0);
             EXPECT_EQ(a.laserDelayTicks, 5);
             EXPECT_EQ(a.startPixel, 10);
             EXPECT_EQ(a.triggerMode, 2);
             EXPECT_EQ(a.defectPixels[0], 17);
             EXPECT_EQ(a.defectPixels[1], 300);
         },
         [](const AcqSettings& s) {
             EXPECT_EQ(s.avantes.startPixel, 10);
             EXPECT_EQ(s.avantes.triggerMode, 2);
             EXPECT_EQ(s.avantes.defectPixels, (std::vector<std::string>{"17", "300"}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        create();
        action("ActionCreateAcquisitionPage")->trigger();
        action(c.command)->trigger();
        action("ActionAcqConnect")->trigger();
        ASSERT_TRUE(win->CurrentAcquisitionFrame->Measurement->Spectrometer->Connected);
        prompts->shown.clear();
        withSettingsDialog([&](TAcqSettingsDia& dia) {
            auto& panel = *in<QWidget>(dia, c.panel);
            EXPECT_TRUE(panel.isVisibleTo(&dia));
            picture(dia, c.panel);
            // The modules calibrate themselves; the camera gives pixels.
            EXPECT_EQ(in<QGroupBox>(dia, "agbCalibration")->isEnabled(), c.panel == std::string("apAndorCam"));
            c.edit(panel);
            in<QPushButton>(dia, "ambApply")->click();
            c.applied();
            c.stored(saved(dia));
        });
        EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
        action("ActionAcqConnect")->trigger();
        win.reset();
    }
}

// A defective-pixel line that is not a whole number is said, and Apply then leaves the
// module's configuration as it was.
TEST_F(DevicePanels_, AvantesDefectPixelThatIsNoNumberRefused)
{
    avantesDriver().AvantesSettingsAvailable = true;
    create();
    action("ActionCreateAcquisitionPage")->trigger();
    action("ActionAcqAvantes")->trigger();
    action("ActionAcqConnect")->trigger();
    ASSERT_TRUE(win->CurrentAcquisitionFrame->Measurement->Spectrometer->Connected);
    const AvantesDriver::AvantesSettings before = avantesDriver().AvantesReadSettings(0);
    ASSERT_NE(before.laserDelayTicks, 5);
    const bool calibration = avantesDriver().AvantesIntensityCalibration;
    prompts->shown.clear();
    withSettingsDialog([&](TAcqSettingsDia& dia) {
        auto& panel = *in<QWidget>(dia, "apAvantes");
        at<platform::SpinEdit>(panel, "aeLaserDelay").setValue(100);
        at<QCheckBox>(panel, "aocbCorrectSens").click();
        at<QPlainTextEdit>(panel, "mDefectPixels").setPlainText("17\n3OO");
        in<QPushButton>(dia, "ambApply")->click();
    });
    const AvantesDriver::AvantesSettings after = avantesDriver().AvantesReadSettings(0);
    EXPECT_EQ(after.defectPixels, before.defectPixels);
    EXPECT_EQ(after.laserDelayTicks, before.laserDelayTicks);
    EXPECT_EQ(avantesDriver().AvantesIntensityCalibration, calibration);
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], "'3OO' is not a valid integer value");
    action("ActionAcqConnect")->trigger();
    win.reset();
}

// Random tracks from the camera panel's grid (laser edition): columns while both rows are
// filled, each bottom below its top inside the sensor and above the track before; a grid that
// breaks the rule is refused with the rule, and the camera keeps its tracks.
TEST_F(DevicePanels_, RandomTrackGridChecked)
{
    coreSettings().EditionVariant = edition::Kwp;
    andorDriver().AndorYPixels = 256;
    const struct {
        std::vector<const char*> cells; // bottom, top per column
        std::vector<int> tracks;        // empty: refused
    } cases[] = {
        {{"1", "10", "20", "30"}, {1, 10, 20, 30}},
        {{"1", "10", "20", "30", "", "50"}, {1, 10, 20, 30}},
        {{"10", "5"}, {}},
        {{"1", "10", "5", "20"}, {}},
        {{"1", "x"}, {}},
        {{"200", "300"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.tracks));
        std::unique_ptr<DevicePanel> panel = makeDevicePanel(devicetype::Andor);
        TSpectrometer device;
        TMeasurement m;
        andorDriver().AndorRandomTracks = {7, 8};
        panel->fill(device, m);
        at<platform::RadioGroup>(*panel, "aorgReadoutMode").item(3)->click();
        auto& grid = at<QTableWidget>(*panel, "sgRandomTracks");
        for (int col = 1; col < grid.columnCount(); ++col)
            for (int row = 1; row <= 2; ++row) {
                const std::size_t k = static_cast<std::size_t>(2 * (col - 1) + row - 1);
                grid.setItem(row, col, new QTableWidgetItem(k < c.cells.size() ? c.cells[k] : ""));
            }
        prompts->shown.clear();
        panel->apply(device, m);
        if (c.tracks.empty()) {
            EXPECT_EQ(andorDriver().AndorRandomTracks, (std::vector<int>{7, 8}));
            ASSERT_EQ(prompts->shown.size(), 1u);
            EXPECT_NE(prompts->shown[0].find("bottom pixel < top pixel"), std::string::npos);
        } else {
            EXPECT_EQ(andorDriver().AndorRandomTracks, c.tracks);
            EXPECT_EQ(andorDriver().AndorMultiTrackNumber, static_cast<int>(c.tracks.size() / 2));
            EXPECT_TRUE(prompts->shown.empty());
        }
    }
    andorDriver().AndorResetSettings();
    andorDriver().AndorYPixels = 0;
}

// The camera read in tracks, each calibrated on its own (laser edition): Apply lists the
// tracks in the selector; the calibration edits show and set the chosen track's coefficients;
// back in full vertical binning the selector goes.
TEST_F(DevicePanels_, TracksCalibratedEachOnTheirOwn)
{
    // A camera whose shortest exposure is 20 ms: listing the tracks raises the exposure to it.
    test::ScopedEnvironmentVariable slow("ARDENO_SIM_ANDOR", "slow-readout");
    coreSettings().EditionVariant = edition::Kwp;
    create();
    action("ActionCreateAcquisitionPage")->trigger();
    action("ActionAcqAndorCam")->trigger();
    action("ActionAcqConnect")->trigger();
    TMeasurement& m = *win->CurrentAcquisitionFrame->Measurement;
    ASSERT_TRUE(m.Spectrometer->Connected);
    const auto chooseTrack = [](TAcqSettingsDia& dia, int track) {
        auto& list = at<QComboBox>(dia, "aocbDevicelist");
        list.setCurrentIndex(track);
        emit list.activated(track);
    };
    const auto setEdit = [](TAcqSettingsDia& dia, const char* name, const char* text) {
        at<QLineEdit>(dia, name).setText(text);
        emit at<QLineEdit>(dia, name).editingFinished();
    };
    withSettingsDialog([&](TAcqSettingsDia& dia) {
        EXPECT_FALSE(in<QWidget>(dia, "AdvPanel4")->isVisibleTo(&dia));
        at<platform::RadioGroup>(dia, "aorgReadoutMode").item(2)->click();
        at<platform::SpinEdit>(dia, "aeAndorTrackNo").setValue(3);
        at<QCheckBox>(dia, "aocbAndorIndivCalibration").click();
        in<QPushButton>(dia, "ambApply")->click();
        EXPECT_TRUE(in<QWidget>(dia, "AdvPanel4")->isVisibleTo(&dia));
        EXPECT_EQ(at<QLabel>(dia, "Label10").text(), "select track");
        auto& list = at<QComboBox>(dia, "aocbDevicelist");
        ASSERT_EQ(list.count(), 3);
        EXPECT_EQ(list.itemText(2), "track 2");
        EXPECT_EQ(at<platform::SpinEdit>(dia, "aseAcqExpTime").minimum(), 20);
        ASSERT_EQ(m.MultiTrackCoeffList.size(), 3u);

        chooseTrack(dia, 1);
        at<platform::RadioGroup>(dia, "aorgCalibPolynomOrder").item(0)->click();
        setEdit(dia, "aeCoeffA", "500");
        setEdit(dia, "aeCoeffB", "0.1");
        in<QPushButton>(dia, "ambApply")->click();
        EXPECT_EQ(m.MultiTrackCoeffList[1], (std::vector<double>{500, 0.1, 0, 0, 0}));
        EXPECT_EQ(m.MultiTrackCoeffList[0], (std::vector<double>(5, 0.0)));
        chooseTrack(dia, 0);
        EXPECT_EQ(at<QLineEdit>(dia, "aeCoeffA").text().toDouble(), 0);
        chooseTrack(dia, 1);
        EXPECT_EQ(at<QLineEdit>(dia, "aeCoeffA").text().toDouble(), 500);
        EXPECT_EQ(at<platform::RadioGroup>(dia, "aorgCalibPolynomOrder").itemIndex(), 0);

        // A file takes the tracks' calibrations; loaded, it sets them and the read mode at once.
        const AcqSettings file = saved(dia);
        ASSERT_EQ(file.andor.trackCoefficients.size(), 3u);
        EXPECT_EQ(file.andor.trackCoefficients[1][0], 500);
        m.MultiTrackCoeffList[1].assign(5, 0.0);
        andorDriver().AndorReadMode = 0;
        FileDialogAnswer answer;
        answer.fileNames = {path("panel.tqas")};
        prompts->fileAnswers.push_back(answer);
        in<QPushButton>(dia, "ambLoadSettings")->click();
        EXPECT_EQ(m.MultiTrackCoeffList[1], (std::vector<double>{500, 0.1, 0, 0, 0}));
        EXPECT_EQ(andorDriver().AndorReadMode, 1);
        EXPECT_EQ(andorDriver().AndorMultiTrackNumber, 3);

        at<platform::RadioGroup>(dia, "aorgReadoutMode").item(0)->click();
        in<QPushButton>(dia, "ambApply")->click();
        EXPECT_FALSE(in<QWidget>(dia, "AdvPanel4")->isVisibleTo(&dia));
    });
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
    action("ActionAcqConnect")->trigger();
    andorDriver().AndorResetSettings();
}
