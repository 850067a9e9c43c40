#pragma once
// The main window as the program creates it, with helpers to drive its operation dialogs
// (ShellFixture::onDialog acts on one as soon as it is shown): press its buttons, tick its boxes, choose in its
// lists, and check the view's spectra and series afterwards.

#include "ShellFixture.h"

#include "core/Undo.h"
#include "platform/Colors.h"
#include "platform/chart/Chart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>

#include <string>
#include <vector>

namespace ardeno::test {

class OperationDialogFixture : public ShellFixture {
protected:
    static void press(QDialog& d, const char* button) { d.findChild<QPushButton*>(button)->click(); }
    static void check(QDialog& d, const char* box, bool on) { d.findChild<QCheckBox*>(box)->setChecked(on); }
    static void choose(QDialog& d, int index) { d.findChild<QComboBox*>("aocbSpectra_List")->setCurrentIndex(index); }

    // Runs a command through its action.
    void run(const char* id) { ASSERT_TRUE(ActionDataModule1()->execute(id)) << id; }
    void undo()
    {
        run("ActionUndoStep");
        expectSeriesMatchSpectra();
    }

    std::vector<std::string> legends() const
    {
        std::vector<std::string> out;
        for (const SpekPtr& s : win->CurrentSpectraFrame->Spektren)
            out.push_back(s->Text1.str());
        return out;
    }
    // Every series draws the spectrum the view maps it to, under that spectrum's legend.
    void expectSeriesMatchSpectra()
    {
        TFrameSpectra& v = view();
        const int series = v.SpectraChart->seriesCount();
        const int expected = v.Flipping ? v.FlipEnd - v.FlipStart + 1 : static_cast<int>(v.Spektren.size());
        ASSERT_EQ(series, expected);
        for (int k = 0; k < series; ++k) {
            const Spek_Type& s = *v.Spektren[static_cast<std::size_t>(v.spectrumOfSeries(k))];
            EXPECT_EQ(v.SpectraChart->series(k)->title.toStdString(), s.Text1.str()) << "series " << k;
            EXPECT_EQ(v.SpectraChart->series(k)->color, platform::toQColor(s.Farbe)) << "series " << k;
        }
    }

    void add(SpekPtr s)
    {
        view().Spektren.push_back(std::move(s));
        view().ChartAddSpectrum(view().Spektren.back().get(), false);
        view().ReCalcPlotSpectra();
    }
};

} // namespace ardeno::test
