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

} // namespace ardeno
