#pragma once
// An acquisition host for tests of devices without a main window: a current acquisition page
// without measurement, whose ribbon, progress and dialogs ask nothing. Tests override what
// they record.

#include "acquisition/AcquisitionHost.h"

namespace ardeno::test {

class QuietAcquisitionHost : public AcquisitionHost {
public:
    void SetRibbons() override {}
    void setProgressStyle(bool) override {}
    void setProgress(int) override {}
    int progress() const override { return 0; }
    int progressMaximum() const override { return 100; }
    void repaint() override {}
    bool acquisitionPageCurrent() const override { return true; }
    void showLoadedSettings() override {}
    TMeasurement* currentMeasurement() const override { return nullptr; }
    QWidget* dialogParent() const override { return nullptr; }
    void ActionAcqUseCalibrationExecute() override {}
};

} // namespace ardeno::test
