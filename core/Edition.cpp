#include "core/Edition.h"

#include "core/CoreSettings.h"

#ifndef ARDENO_EDITION
#define ARDENO_EDITION 7
#endif

namespace ardeno {

namespace {

// The Brimwell edition (7): the values of the struct's defaults.
EditionConstants brimwell()
{
    return {};
}

// Pyxo (1): that firm's spectrometer system is offered.
EditionConstants pyxo()
{
    EditionConstants c;
    c.ShowPyxo = true;
    return c;
}

// Strovane (2): the ZELTA-Mora command follows the code itself; the table is the default one.
EditionConstants strovane()
{
    return {};
}

// KWP (4): its laser and shutter controls and the one-click sequence follow the code itself.
EditionConstants kwp()
{
    return {};
}

// Tamsorin (5): QEL branding of the Wasatch devices and the own-file extension ".qel".
EditionConstants tamsorin()
{
    EditionConstants c;
    c.QELDeviceBranding = true;
    c.FirmName = "Tamsorin QEL Ltd.";
    return c;
}

// Marev (6): its command category and font colours follow the code itself.
EditionConstants marev()
{
    return {};
}

} // namespace

const EditionConstants& editionConstants(int editionVariant)
{
    static const EditionConstants tables[] = {brimwell(), pyxo(), strovane(), kwp(), tamsorin(), marev()};
    switch (editionVariant) {
    case edition::Pyxo: return tables[1];
    case edition::Strovane: return tables[2];
    case edition::Kwp: return tables[3];
    case edition::Tamsorin: return tables[4];
    case edition::Marev: return tables[5];
    default: return tables[0];
    }
}

const EditionConstants& editionConstants()
{
    return editionConstants(coreSettings().EditionVariant);
}

int builtEdition()
{
    return ARDENO_EDITION;
}

} // namespace ardeno
