// The camera's panel: cooling, shutter, readout mode with its tracks, readout rate, gain and
// the horizontal flip. A loaded settings file sets the camera's read mode and tracks and the
// per-track calibrations at once. The RKV Raman system, a camera with a laser, adds the
// calibration of its laser power (power byte per mW and the byte at 0 mW).

#include "acquisition/DevicePanels.h"

#include "acquisition/AndorDriver.h"
#include "acquisition/Measurement.h"
#include "acquisition/RkvDriver.h"
#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Prompts.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace ardeno {

namespace {

// The camera's read mode of a readout-mode index, and back.
constexpr int ReadModeOfIndex[] = {0, 3, 1, 2};
// Inverse of the table above: single track is index 1 and camera mode 3, so entry 3 here holds 1.
// A change in one table needs the matching change in the other, or fill would select a different
// mode from the one apply sent.
constexpr int IndexOfReadMode[] = {0, 2, 3, 1};
// The camera's shutter mode of a shutter index.
constexpr int ShutterModeOfIndex[] = {0, 1, 2, 4, 5};
// One caption column plus five track columns, so the grid can show and take at most five tracks.
constexpr int RandomTrackColumns = 6;

// Searches the table backwards, from camera mode to list index: mode 5 gives 4. A mode without an
// entry, such as 3, gives -1, and the caller then leaves the selection alone.
int shutterIndexOf(int mode)
{
    for (int k = 0; k < 5; ++k)
        if (ShutterModeOfIndex[k] == mode)
            return k;
    return -1;
}

// Moves settings between three places. The fill method copies the driver's values into the
// controls and apply writes them back, sending them on when the device is connected. The save and
// load methods exchange the controls with a settings block, while fileLoaded bypasses the controls
// and writes to the driver and the measurement. The driver is the shared instance from
// andorDriver(), so edits made here have no effect on it before apply.
class AndorPanel : public DevicePanel {
public:
    // Builds every control for both variants. With rkv false the laser edits stay null, which is
    // why each later use of them is guarded by rkv_.
    AndorPanel(QWidget* parent, bool rkv) : DevicePanel(parent), rkv_(rkv)
    {
        setObjectName("apAndorCam");
        QGridLayout* grid = captionedGrid(
            "lAndorCaption", rkv ? "Device-specific Settings: RKV Raman system" : "Device-specific Settings: Andor cams", 4);
        name_ = new QLabel(this);
        name_->setObjectName("lAndorName");
        grid->addWidget(name_, 1, 0, 1, 4);

        temperature_ = spin("aseDetectorTemp", -100, 30, -60);
        tecOn_ = check("aocb_TEC_CoolingAndor", "enable", true);
        grid->addWidget(temperature_, 2, 0);
        grid->addWidget(new QLabel("°C  TEC temp.", this), 2, 1);
        grid->addWidget(tecOn_, 2, 2);
        shutterMode_ = new platform::RadioGroup(
            "aorgShutterMode", "shutter mode",
            {"fully auto", "permanently open", "permanently closed", "open for FVB series", "open for all series"}, 1,
            this);
        // Index 4 stands for camera shutter mode 5, the driver's own default, so panel and driver
        // agree before the first fill.
        shutterMode_->setItemIndex(4);
        shutterType_ =
            new platform::RadioGroup("aorgShutterType", "shutter signal", {"output TTL low", "output TTL high"}, 1, this);
        // Here the index itself is the driver's value, with no table between them; the order of
        // the two captions therefore matters.
        shutterType_->setItemIndex(1);
        openingTime_ = spin("aseOpeningTime", 1, 1000, 300);
        closingTime_ = spin("aseClosingTime", 1, 1000, 300);
        grid->addWidget(shutterMode_, 3, 0, 3, 2);
        grid->addWidget(shutterType_, 3, 2, 1, 2);
        grid->addWidget(new QLabel("opening (ms):", this), 4, 2);
        grid->addWidget(openingTime_, 4, 3);
        grid->addWidget(new QLabel("closing (ms):", this), 5, 2);
        grid->addWidget(closingTime_, 5, 3);

        // Multi track and random track are offered in this edition only. They are appended last so
        // that indices 0 and 1 mean the same in every edition.
        const bool allModes = coreSettings().EditionVariant == edition::Kwp;
        QStringList modes = {"full vertical binning (FVB)", "single track"};
        if (allModes)
            modes << "multi track" << "random track";
        readout_ = new platform::RadioGroup("aorgReadoutMode", "Readout mode", modes, 1, this);
        readout_->setItemIndex(0);
        grid->addWidget(readout_, 6, 0, 4, 1);
        // Centre and track # share one grid cell, as do height and gap. This works because
        // showReadoutMode shows at most one edit of each pair.
        centre_ = labelledEdit("aeAndorCenter", "center", 6, 1, grid);
        height_ = labelledEdit("aeAndorHeight", "height", 7, 1, grid);
        trackNo_ = labelledEdit("aeAndorTrackNo", "track #", 6, 1, grid);
        trackNo_->setValue(2);
        gap_ = labelledEdit("aeAndorGap", "gap", 7, 1, grid);
        gap_->setValue(10);
        merge_ = check("aocbAndorMergeMultiTracks", "merge multi track");
        indiv_ = check("aocbAndorIndivCalibration", "indiv. calibration");
        grid->addWidget(merge_, 8, 1, 1, 2);
        grid->addWidget(indiv_, 9, 1, 1, 2);
        // Row 0 holds the headings, row 1 the bottom pixels and row 2 the top pixels; column 0
        // holds the row captions.
        randomTracks_ = new QTableWidget(3, RandomTrackColumns, this);
        randomTracks_->setObjectName("sgRandomTracks");
        randomTracks_->setToolTip(RandomTracksHint);
        randomTracks_->horizontalHeader()->hide();
        randomTracks_->verticalHeader()->hide();
        if (allModes) {
            const char* head[] = {"track #", "01", "02", "03", "04", "05"};
            for (int c = 0; c < RandomTrackColumns; ++c)
                randomTracks_->setItem(0, c, new QTableWidgetItem(head[c]));
            randomTracks_->setItem(1, 0, new QTableWidgetItem("bottom px"));
            randomTracks_->setItem(2, 0, new QTableWidgetItem("top pixel"));
            randomTracks_->setColumnWidth(0, 56);
        }
        grid->addWidget(randomTracks_, 10, 0, 1, 4);

        hsSpeed_ = new QComboBox(this);
        hsSpeed_->setObjectName("aocbHSSpeed");
        preAmpGain_ = new QComboBox(this);
        preAmpGain_->setObjectName("aocbPreAmpGain");
        grid->addWidget(new QLabel("horiz. readout rate:", this), 11, 0);
        grid->addWidget(hsSpeed_, 11, 1);
        grid->addWidget(new QLabel("pre-amplifier gain:", this), 11, 2);
        grid->addWidget(preAmpGain_, 11, 3);
        flip_ = check("aocbAndorFlipXDirection", "flip pixel data horizontally");
        grid->addWidget(flip_, 12, 0, 1, 2);
        if (rkv) {
            auto* power = new QLabel("laser power calibration:", this);
            power->setObjectName("lLaserPower");
            grid->addWidget(power, 13, 0, 1, 4);
            slope_ = lineEdit(*grid, "aeRKVlaserslope", "slope:", 14, 0);
            threshold_ = lineEdit(*grid, "aeRKVlaserthreshold", "threshold:", 14, 2);
        }

        // The index goes straight from the group to showReadoutMode. Code that selects a mode
        // itself calls that method afterwards, as fill and load do.
        connect(readout_, &platform::RadioGroup::itemClicked, this, [this](int index) { showReadoutMode(index); });
        // Tracks are merged only when each has its own calibration.
        connect(indiv_, &QCheckBox::clicked, this, [this](bool on) { merge_->setEnabled(on); });
        // The activated signal comes from a user's choice only, so filling the list or setting its
        // index in code does not query the camera for gains.
        connect(hsSpeed_, &QComboBox::activated, this, [this](int index) { readoutRateChanged(index); });
        // Must come after all controls exist, since it touches the edits, both check boxes and the
        // track grid. It also separates the edits that overlap in their cells.
        showReadoutMode(0);
    }

    static constexpr const char* RandomTracksHint =
        "define track boundaries from bottom up: bottom pixel < top pixel, track1 < track2 ...";

    // Shows the driver's present state. Values the driver marks as unset, by a negative number or
    // an empty list, leave the control as it was.
    void fill(const TSpectrometer& device, const TMeasurement& m) override
    {
        if (rkv_) {
            const RkvDriver& r = rkvDriver();
            if (r.RkvLaserSlope > 0)
                slope_->setText(QString::fromStdString(FloatToStr(r.RkvLaserSlope)));
            if (r.RkvLaserThreshold > 0)
                threshold_->setText(QString::fromStdString(FloatToStr(r.RkvLaserThreshold)));
        }
        const AndorDriver& d = andorDriver();
        connected_ = device.Connected;
        name_->setText(QString("Andor cam #%1     detector head: %2     dimensions: x: %3  y: %4 pixels")
                           .arg(d.AndorSerialNumber)
                           .arg(QString::fromStdString(d.AndorHeadModel))
                           .arg(d.AndorXPixels)
                           .arg(d.AndorYPixels));
        tecOn_->setChecked(d.AndorCoolerOn);
        // Both limits start at 0 in the driver, so the range set in the constructor stays until
        // real limits are known. The range is set before the value so that the value meets the
        // right limits.
        if (d.AndorMinTemperature < d.AndorMaxTemperature)
            temperature_->setRange(d.AndorMinTemperature, d.AndorMaxTemperature);
        temperature_->setValue(d.AndorTargetTemperature);
        // A choice of -1 means none was made, and the index the driver uses is selected instead.
        // The list has to be filled first, because an index needs its item.
        if (!d.AndorHSSpeedList.empty()) {
            fillList(hsSpeed_, d.AndorHSSpeedList);
            hsSpeed_->setCurrentIndex(d.AndorHSSpeedChoice >= 0 ? d.AndorHSSpeedChoice : d.AndorHSSpeedIndex);
        }
        if (!d.AndorPreAmpGainList.empty()) {
            fillList(preAmpGain_, d.AndorPreAmpGainList);
            preAmpGain_->setCurrentIndex(d.AndorPreAmpGainChoice);
        }
        // The range test protects the table lookup. Camera mode 2, for example, selects index 3,
        // random track.
        if (d.AndorReadMode >= 0 && d.AndorReadMode < 4)
            readout_->setItemIndex(IndexOfReadMode[d.AndorReadMode]);
        const std::pair<platform::SpinEdit*, int> edits[] = {{centre_, d.AndorSingleTrackCentre},
                                                             {height_, d.AndorSingleTrackHeight},
                                                             {trackNo_, d.AndorMultiTrackNumber},
                                                             {gap_, d.AndorTrackGap}};
        // The driver starts these at -1 for "not set", which the edits, ranging from 0, cannot
        // hold. Skipping them keeps the starting values, such as 2 tracks with a gap of 10.
        for (const auto& [edit, value] : edits)
            if (value >= 0)
                edit->setValue(value);
        indiv_->setChecked(d.AndorIndivCalibration);
        if (d.AndorIndivCalibration)
            merge_->setChecked(d.AndorMergeMultiTracks);
        // Copied before the grid is drawn, because showRandomTracks reads this list and not the
        // driver.
        randomTracksShown_ = d.AndorRandomTracks;
        showRandomTracks();
        flip_->setChecked(d.AndorFlipX);
        if (const int k = shutterIndexOf(d.AndorShutterMode); k >= 0)
            shutterMode_->setItemIndex(k);
        shutterType_->setItemIndex(d.AndorShutterType);
        openingTime_->setValue(d.AndorShutterOpeningTime);
        closingTime_->setValue(d.AndorShutterClosingTime);
        // Called after the mode and the individual calibration box are set, since it derives
        // visibility and the enabled state of merging from them.
        showReadoutMode(readout_->itemIndex());
        // Only the address is kept, so that save can read the track calibrations as they are at
        // that moment. The measurement must outlive its use by this panel.
        measurement_ = &m;
    }

    // Writes the controls into the driver first and talks to a connected camera from there.
    // Without a connection the values just stay in the driver.
    void apply(TSpectrometer& device, TMeasurement& m) override
    {
        // Only positive numbers replace the laser's calibration; an entry that is no number is
        // said, and nothing is applied.
        if (rkv_) {
            // Both texts are checked before either is used, so a wrong threshold does not leave a
            // new slope behind. An empty edit passes and counts as 0.
            for (const QLineEdit* e : {slope_, threshold_}) {
                const std::string text = e->text().trimmed().toStdString();
                if (!text.empty() && !tryStrToFloat(text)) {
                    ShowMessage(ConvertError::notAFloat(text).what());
                    return;
                }
            }
            rkvDriver().applyLaserCalibration(lineValue(slope_), lineValue(threshold_));
        }
        AndorDriver& d = andorDriver();
        d.AndorTargetTemperature = wholeValue(temperature_);
        d.AndorCoolerOn = tecOn_->isChecked();
        // Only the target temperature is passed; the cooler switch can reach the call through the
        // driver alone, so it is stored beforehand.
        if (device.Connected)
            d.AndorSetCooling(d.AndorTargetTemperature);
        // An empty list gives -1, which is kept here as "no choice". The gain below has no such
        // value and falls back to 0.
        d.AndorHSSpeedChoice = hsSpeed_->currentIndex();
        d.AndorPreAmpGainChoice = std::max(preAmpGain_->currentIndex(), 0);
        // The clamp turns "nothing selected" (-1) into full vertical binning and keeps the table
        // lookup in bounds. Index 1, single track, becomes camera mode 3.
        d.AndorReadMode = ReadModeOfIndex[std::clamp(readout_->itemIndex(), 0, 3)];
        d.AndorSingleTrackCentre = wholeValue(centre_);
        d.AndorSingleTrackHeight = wholeValue(height_);
        d.AndorMultiTrackNumber = wholeValue(trackNo_);
        d.AndorTrackGap = wholeValue(gap_);
        d.AndorIndivCalibration = indiv_->isChecked();
        // The merge box can stay ticked while disabled, so its state counts only together with
        // individual calibration.
        d.AndorMergeMultiTracks = indiv_->isChecked() && merge_->isChecked();
        // Camera mode 2 is random track. The grid then decides the number of tracks, replacing the
        // count taken from the edit: rows 10, 20, 30, 40 are two bottom and top pairs, hence 2
        // tracks.
        if (d.AndorReadMode == 2) {
            if (const std::optional<std::vector<int>> rows = gridTracks(d.AndorYPixels)) {
                d.AndorRandomTracks = *rows;
                d.AndorMultiTrackNumber = static_cast<int>(rows->size() / 2);
                randomTracksShown_ = *rows;
            } else {
                ShowMessage(RandomTracksHint);
            }
        }
        d.AndorFlipX = flip_->isChecked();
        d.AndorShutterMode = ShutterModeOfIndex[std::clamp(shutterMode_->itemIndex(), 0, 4)];
        d.AndorShutterType = shutterType_->itemIndexOrFirst();
        d.AndorShutterOpeningTime = wholeValue(openingTime_);
        d.AndorShutterClosingTime = wholeValue(closingTime_);
        // Comes last because the read mode call has no arguments and depends on the fields set
        // above. The measurement's list of track spectra is updated after it, from the driver's
        // track readout.
        if (device.Connected) {
            d.AndorSetReadMode();
            m.UpdateMultiTrackSpectraList(andorDeviceDriver().trackReadout());
        }
    }

    // Takes the controls' present values, applied or not. Lists without a selection are stored as
    // index 0.
    void save(AcqSettings& s) const override
    {
        AndorBlock& a = s.andor;
        a.detectorTemp = wholeValue(temperature_);
        a.readoutMode = readout_->itemIndexOrFirst();
        a.centre = wholeValue(centre_);
        a.height = wholeValue(height_);
        a.shutterMode = shutterMode_->itemIndexOrFirst();
        a.shutterType = shutterType_->itemIndexOrFirst();
        a.openingTime = wholeValue(openingTime_);
        a.closingTime = wholeValue(closingTime_);
        a.tecOn = tecOn_->isChecked();
        a.hsSpeed = std::max(hsSpeed_->currentIndex(), 0);
        a.preAmpGain = std::max(preAmpGain_->currentIndex(), 0);
        a.flipX = flip_->isChecked();
        a.indivCalibration = indiv_->isChecked();
        a.mergeTracks = merge_->isChecked();
        a.trackNumber = wholeValue(trackNo_);
        // The calibrations of the last loaded settings are the fallback, so loading and saving
        // without a measurement does not lose them.
        a.trackCoefficients = trackCoefficients_;
        if (measurement_) {
            // The tracks' calibrations as the measurement has them now.
            a.trackCoefficients.clear();
            for (const std::vector<double>& c : measurement_->MultiTrackCoeffList) {
                // Starts as five zeros, so a short calibration is padded: three coefficients a, b,
                // c become a, b, c, 0, 0. Anything after the fifth is dropped.
                std::array<double, 5> r{};
                std::copy_n(c.begin(), std::min<std::size_t>(c.size(), 5), r.begin());
                a.trackCoefficients.push_back(r);
            }
        }
        // This list changes only in fill, load and a successful apply. Boundaries typed into the
        // grid are therefore saved once apply has accepted them.
        a.randomTracks = randomTracksShown_;
        if (rkv_) {
            a.laserSlope = lineValue(slope_);
            a.laserThreshold = lineValue(threshold_);
        }
    }

    // Changes the controls and the panel's own copies only; fileLoaded is the counterpart that
    // reaches the driver.
    void load(const AcqSettings& s) override
    {
        const AndorBlock& a = s.andor;
        if (rkv_) {
            slope_->setText(QString::fromStdString(FloatToStr(a.laserSlope)));
            threshold_->setText(QString::fromStdString(FloatToStr(a.laserThreshold)));
        }
        temperature_->setValue(a.detectorTemp);
        readout_->setItemIndex(a.readoutMode);
        centre_->setValue(a.centre);
        height_->setValue(a.height);
        shutterMode_->setItemIndex(a.shutterMode);
        shutterType_->setItemIndex(a.shutterType);
        openingTime_->setValue(a.openingTime);
        closingTime_->setValue(a.closingTime);
        tecOn_->setChecked(a.tecOn);
        // The lists may be empty, or shorter than on the camera the settings came from. An index
        // past the end is ignored and the present selection stays.
        if (a.hsSpeed < hsSpeed_->count())
            hsSpeed_->setCurrentIndex(a.hsSpeed);
        if (a.preAmpGain < preAmpGain_->count())
            preAmpGain_->setCurrentIndex(a.preAmpGain);
        flip_->setChecked(a.flipX);
        indiv_->setChecked(a.indivCalibration);
        merge_->setChecked(a.mergeTracks);
        trackNo_->setValue(a.trackNumber);
        trackCoefficients_ = a.trackCoefficients;
        // Settings without boundaries keep the ones shown, instead of blanking the grid.
        if (!a.randomTracks.empty())
            randomTracksShown_ = a.randomTracks;
        showRandomTracks();
        showReadoutMode(readout_->itemIndex());
    }

    // Makes the read mode and tracks of loaded settings valid without an apply. The stored mode is
    // a list index and has to pass through the table, clamped because it comes from outside.
    void fileLoaded(const AcqSettings& s, TMeasurement& m) override
    {
        AndorDriver& d = andorDriver();
        const AndorBlock& a = s.andor;
        d.AndorReadMode = ReadModeOfIndex[std::clamp(a.readoutMode, 0, 3)];
        d.AndorMultiTrackNumber = a.trackNumber;
        if (!a.randomTracks.empty())
            d.AndorRandomTracks = a.randomTracks;
        // The per-track calibrations of the file go to the first tracks, the list grown to hold them.
        if (m.MultiTrackCoeffList.size() < a.trackCoefficients.size())
            m.MultiTrackCoeffList.resize(a.trackCoefficients.size(), std::vector<double>(5, 0.0));
        // Tracks beyond those in the settings keep their calibration: with three tracks in the
        // measurement and two stored, the third is untouched.
        for (std::size_t k = 0; k < a.trackCoefficients.size(); ++k)
            m.MultiTrackCoeffList[k].assign(a.trackCoefficients[k].begin(), a.trackCoefficients[k].end());
    }

private:
    // Places the caption in the given column and the edit in the next one, so each call takes up
    // two columns of the grid.
    QLineEdit* lineEdit(QGridLayout& grid, const char* name, const char* caption, int row, int column)
    {
        auto* label = new QLabel(caption, this);
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        label->setBuddy(e);
        grid.addWidget(label, row, column);
        grid.addWidget(e, row, column + 1);
        return e;
    }
    // The edit's number; 0 (not applied) when it holds none.
    static double lineValue(const QLineEdit* e) { return tryStrToFloat(e->text().trimmed().toStdString()).value_or(0); }

    // A whole-number edit with its caption in front; the edits of the track modes share cells.
    platform::SpinEdit* labelledEdit(const char* name, const char* caption, int row, int column, QGridLayout* grid)
    {
        platform::SpinEdit* e = spin(name, 0, 100000, 0);
        auto* l = new QLabel(caption, this);
        // Remembered so that setShown can hide the caption along with its edit; a caption left
        // visible would overlap the one sharing its cell.
        labels_[e] = l;
        grid->addWidget(l, row, column);
        grid->addWidget(e, row, column + 1);
        return e;
    }

    static void fillList(QComboBox* list, const std::vector<std::string>& items)
    {
        // Clearing also drops the selection, so callers set the current index again afterwards.
        list->clear();
        for (const std::string& item : items)
            list->addItem(QString::fromStdString(item));
    }

    void setShown(platform::SpinEdit* e, bool shown)
    {
        e->setVisible(shown);
        // Works only for edits made by labelledEdit. For another edit the map would insert a null
        // label, and this call would go through it.
        labels_[e]->setVisible(shown);
    }

    // The controls of a readout mode: centre and height for a single track, count and gap for
    // multi track, the boundary grid for random track.
    void showReadoutMode(int index)
    {
        setShown(centre_, index == 1);
        setShown(height_, index == 1);
        setShown(trackNo_, index == 2);
        setShown(gap_, index == 2);
        merge_->setVisible(index >= 2);
        indiv_->setVisible(index >= 2);
        // Setting a check box in code sends no clicked signal, so the enabled state is brought up
        // to date here as well.
        merge_->setEnabled(indiv_->isChecked());
        randomTracks_->setVisible(index == 3);
        if (index == 3) {
            merge_->setChecked(andorDriver().AndorMergeMultiTracks);
            showRandomTracks();
        }
    }

    void showRandomTracks()
    {
        // Fewer than two numbers cannot form a track; the grid is then left as it is.
        if (randomTracksShown_.size() < 2)
            return;
        for (int c = 1; c < RandomTrackColumns; ++c)
            for (int r = 1; r <= 2; ++r) {
                // The list is flat: bottom 1, top 1, bottom 2, top 2 and so on. Column 3, row 2
                // gives 2 * 2 + 1 = 5, the top of the third track. Cells past the end of the list
                // are blanked, which removes tracks shown earlier.
                const std::size_t k = static_cast<std::size_t>(2 * (c - 1) + r - 1);
                randomTracks_->setItem(
                    r, c, new QTableWidgetItem(k < randomTracksShown_.size() ? QString::number(randomTracksShown_[k]) : ""));
            }
    }

    // The grid's tracks, columns 1.. while both rows are filled: bottom < top inside the
    // sensor's rows, each track above the one before. nullopt when a cell breaks the rule.
    std::optional<std::vector<int>> gridTracks(int sensorRows) const
    {
        std::vector<int> rows;
        for (int c = 1; c < RandomTrackColumns; ++c) {
            const QTableWidgetItem* bottom = randomTracks_->item(1, c);
            const QTableWidgetItem* top = randomTracks_->item(2, c);
            // The first column with a blank cell ends the tracks, and columns to its right are not
            // looked at.
            if (!bottom || !top || bottom->text().trimmed().isEmpty() || top->text().trimmed().isEmpty())
                break;
            bool okB = false, okT = false;
            const int b = bottom->text().trimmed().toInt(&okB);
            const int t = top->text().trimmed().toInt(&okT);
            // Tracks may not even share a row: after 10 to 20, a track from 20 is refused and one
            // from 21 accepted. With sensorRows at 0, before the size is known, the upper limit is
            // not checked.
            if (!okB || !okT || b < 1 || b >= t || (sensorRows > 0 && t > sensorRows) ||
                (!rows.empty() && b <= rows.back()))
                return std::nullopt;
            rows.push_back(b);
            rows.push_back(t);
        }
        // No track at all counts as a broken rule too, so apply shows the hint and keeps the
        // driver's boundaries.
        if (rows.empty())
            return std::nullopt;
        return rows;
    }

    // The gains on offer are queried for each readout rate. The driver puts them into its own
    // list, from which the combo box is refilled; if that list is empty, a message appears and the
    // old entries stay.
    void readoutRateChanged(int index)
    {
        if (!connected_ || index < 0)
            return;
        AndorDriver& d = andorDriver();
        d.AndorGetPreAmpGains(index);
        if (d.AndorPreAmpGainList.empty()) {
            ShowMessage("querying preampgains: no values found");
            return;
        }
        fillList(preAmpGain_, d.AndorPreAmpGainList);
        preAmpGain_->setCurrentIndex(d.AndorPreAmpGainChoice);
    }

    QLabel* name_ = nullptr;
    platform::SpinEdit* temperature_ = nullptr;
    QCheckBox* tecOn_ = nullptr;
    platform::RadioGroup* shutterMode_ = nullptr;
    platform::RadioGroup* shutterType_ = nullptr;
    platform::SpinEdit* openingTime_ = nullptr;
    platform::SpinEdit* closingTime_ = nullptr;
    platform::RadioGroup* readout_ = nullptr;
    platform::SpinEdit* centre_ = nullptr;
    platform::SpinEdit* height_ = nullptr;
    platform::SpinEdit* trackNo_ = nullptr;
    platform::SpinEdit* gap_ = nullptr;
    std::map<platform::SpinEdit*, QLabel*> labels_;
    QCheckBox* merge_ = nullptr;
    QCheckBox* indiv_ = nullptr;
    QTableWidget* randomTracks_ = nullptr;
    QComboBox* hsSpeed_ = nullptr;
    QComboBox* preAmpGain_ = nullptr;
    QCheckBox* flip_ = nullptr;
    // The connection state as of the last fill; it stops a change of readout rate from querying a
    // camera that was not connected then.
    bool connected_ = false;
    const TMeasurement* measurement_ = nullptr; // whose per-track calibrations a file takes
    std::vector<std::array<double, 5>> trackCoefficients_; // a file's, without a measurement
    // Bottom and top rows in turn, in the same layout as the driver's AndorRandomTracks.
    std::vector<int> randomTracksShown_;
    const bool rkv_;
    QLineEdit* slope_ = nullptr;
    QLineEdit* threshold_ = nullptr;
};

} // namespace

// The plain camera panel, without the laser calibration edits.
std::unique_ptr<DevicePanel> makeAndorPanel(QWidget* parent)
{
    return std::make_unique<AndorPanel>(parent, false);
}

// The same panel with the laser edits added; the camera settings still go through the shared Andor
// driver, the laser's through the RKV driver.
std::unique_ptr<DevicePanel> makeRkvPanel(QWidget* parent)
{
    return std::make_unique<AndorPanel>(parent, true);
}

} // namespace ardeno
