#pragma once
// Spike removal: spikes of at most a given width (cosmic-ray hits) replaced in the chosen
// spectrum or in all, scanning forward or backward.

#include "processing/OperationDialog.h"

class QSpinBox;

namespace ardeno {

namespace spikedialogtext {
inline constexpr const char* Caption = "Remove Spikes";
inline constexpr const char* UndoText = "remove spikes";
} // namespace spikedialogtext

class TRemoveSpikesDia : public TOperationDialog {
    Q_OBJECT
public:
    TRemoveSpikesDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);

    QCheckBox* aoc_BackwardRemoval = nullptr;
    QSpinBox* ase_SpikeWidth = nullptr;

protected:
    void readSettings() override;
    void writeSettings() override;
    std::string undoText() const override { return spikedialogtext::UndoText; }
    SpekPtr compute(const Spek_Type& source, const Achsdata& achsen) override;
};

} // namespace ardeno
