#pragma once
// What the Spectra tab shows of the selected spectrum, and the quick-access toolbar and
// group option buttons that the main window wires to the command catalogue.

#include "core/Spectrum.h"

#include <QStringList>

namespace ardeno {

class TMainWin;

// The lines of the information drop-down for a record, in their order (tabs between
// caption and value, numbers with the program's decimal separator).
QStringList SpectrumInformationLines(const Spek_Type& spek, int editionVariant);

// The quick-access toolbar's buttons and the option buttons in the corners of ribbon
// groups; run once the catalogue exists. A command the program does not offer yet gets a
// disabled button.
void wireQuickAccessAndGroupOptions(TMainWin& win);

} // namespace ardeno
