/*
 * Removes spikes up to a chosen width, scanning in either direction. The direction is kept in
 * spikeSettings(), while the width and the three flags given to the base class are kept in
 * options(). compute reads these stored values and not the controls, so writeSettings has to run
 * before a changed control takes effect.
 */
#include "processing/RemoveSpikesDialog.h"

#include "core/Options.h"
#include "core/Spikes.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ardeno {

TRemoveSpikesDia::TRemoveSpikesDia(TFrameSpectra* view, OperationHost host, QWidget* parent)
    : TOperationDialog(view, std::move(host),
                       {&options().Process_Spike_treatall, &options().Process_Spike_RemoveOriginal,
                        &options().Process_Spike_KeepLegend},
                       Shape{}, parent)
{
    setObjectName("RemoveSpikesDia");
    setWindowTitle(spikedialogtext::Caption);
    aoc_BackwardRemoval = new QCheckBox("backward spike removal", this);
    aoc_BackwardRemoval->setObjectName("aoc_BackwardRemoval");
    ase_SpikeWidth = new QSpinBox(this);
    ase_SpikeWidth->setObjectName("ase_SpikeWidth");
    // The spin box limits what readSettings puts in: a stored width of 10 shows as 7, and
    // writeSettings then stores 7.
    ase_SpikeWidth->setRange(2, 7);
    auto* form = new QFormLayout;
    form->addRow(aoc_BackwardRemoval);
    form->addRow("max. width (pixels)", ase_SpikeWidth);
    body()->addLayout(form);
}

void TRemoveSpikesDia::readSettings()
{
    TOperationDialog::readSettings();
    aoc_BackwardRemoval->setChecked(spikeSettings().Backward);
    ase_SpikeWidth->setValue(options().Process_Spike_MaxWidth);
}

void TRemoveSpikesDia::writeSettings()
{
    TOperationDialog::writeSettings();
    spikeSettings().Backward = aoc_BackwardRemoval->isChecked();
    options().Process_Spike_MaxWidth = ase_SpikeWidth->value();
}

// Both directions take the same arguments. The legend flag is passed on, so unlike the scatter
// dialog this method does not set the legend text itself.
SpekPtr TRemoveSpikesDia::compute(const Spek_Type& source, const Achsdata& achsen)
{
    SpekPtr result;
    const int width = options().Process_Spike_MaxWidth;
    const bool keep = options().Process_Spike_KeepLegend;
    if (spikeSettings().Backward)
        RemoveSpikesBackward(result, source, width, keep, achsen);
    else
        RemoveSpikes(result, source, width, keep, achsen);
    return result;
}

} // namespace ardeno
