#pragma once
// Inputs shared by the benchmarks.

#include "core/Spectrum.h"

#include <QApplication>

#include <cstddef>
#include <utility>

namespace ardeno::bench {

// The application object widgets and charts need, on the offscreen platform.
inline QApplication& application()
{
    static int argc = 1;
    static char name[] = "ardeno_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: a static application torn down after main() returns would unload
    // the icon engines before Qt's own clean-up that still uses them.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// count absorbance records in nm on StartX + i * dX with y = value(s, i) for spectrum s.
template <class Value>
SpekList makeSpectra(int count, int points, double startX, double dX, Value&& value)
{
    SpekList list;
    list.reserve(static_cast<std::size_t>(count));
    for (int s = 0; s < count; ++s) {
        SpekPtr p = NewSpek();
        p->xachse = xunit::Nanometer;
        p->yachse = yunit::Absorbance;
        p->StartX = startX;
        p->dX = dX;
        p->OrdinatenWerte.resize(static_cast<std::size_t>(points));
        for (int i = 0; i < points; ++i)
            p->OrdinatenWerte[static_cast<std::size_t>(i)] = value(s, i);
        p->AnzahlWerte = points;
        list.push_back(std::move(p));
    }
    return list;
}

} // namespace ardeno::bench
