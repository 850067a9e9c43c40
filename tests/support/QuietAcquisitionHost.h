#pragma once
// An acquisition host that does nothing: tests derive from it and record only what they look
// at. measurement is what currentMeasurement() answers.

#include "acquisition/AcquisitionHost.h"

namespace ardeno::test {

class QuietAcquisitionHost : public AcquisitionHost {
public:
    TMeasurement* measurement = nullptr;
    void SetRibbons() override {}
    void setProgressStyle(bool) override {}
    void setProgress(int) override {}
    int progress() const override { return 0; }
    int progressMaximum() const override { return 100; }
    void repaint() override {}
    bool acquisitionPageCurrent() const override { return true; }
    void showLoadedSettings() override {}
    TMeasurement* currentMeasurement() const override { return measurement; }
    QWidget* dialogParent() const override { return nullptr; }
    void ActionAcqUseCalibrationExecute() override {}
};

} // namespace ardeno::test
