/*
 * Keeps the one host pointer through which acquisition code reaches the main window, and supplies
 * the defaults for panels and fields a host may lack. The defaults throw, so a call to a display
 * that does not exist is noticed at once. The pointer is not owned, so the host must outlive its
 * use here.
 */
#include "acquisition/AcquisitionHost.h"

#include <stdexcept>

namespace ardeno {

namespace {
AcquisitionHost* g_host = nullptr;
}

void setAcquisitionHost(AcquisitionHost* host)
{
    g_host = host;
}

AcquisitionHost& acquisitionHost()
{
    if (!g_host)
        throw std::logic_error("acquisition: no host installed (the main window installs it)");
    return *g_host;
}

void AcquisitionHost::showLaserStatus(const LaserStatus&)
{
    throw std::logic_error("acquisition: this host has no laser panel");
}

void AcquisitionHost::setLaserPowerField(int, std::optional<int>)
{
    throw std::logic_error("acquisition: this host has no laser-power field");
}

bool AcquisitionHost::UpdateMixAnalysisResult(const Spek_Type&)
{
    throw std::logic_error("acquisition: this host has no mixture result panel");
}

void AcquisitionHost::setExposureLimits(int, int)
{
    throw std::logic_error("acquisition: this host has no exposure field");
}

void AcquisitionHost::setExposureLabel(const std::string&)
{
    throw std::logic_error("acquisition: this host has no exposure field");
}

void AcquisitionHost::showWasatchLayout(bool, bool, bool)
{
    throw std::logic_error("acquisition: this host has no Acquire tab");
}

// AndorConnect calls this for a camera whose shortest exposure is above 1 ms.
void AcquisitionHost::setExposureMinimum(int)
{
    throw std::logic_error("acquisition: this host has no exposure field");
}

} // namespace ardeno
