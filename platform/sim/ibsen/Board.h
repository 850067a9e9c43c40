#pragma once
// The simulated detector board on an FT4222 USB bridge, shared by the simulated D2XX library
// (which enumerates and opens the bridge's interfaces) and the simulated FT4222 library (SPI
// and GPIO on an opened interface). The D2XX library exports these functions for the other.

#include <cstdint>

#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

// The interface a handle stands for: 'A', 'B' or 'C' of an open interface, else 0.
SIM_EXPORT char ardeno_sim_ibsen_interface(void* handle);
// Remembers the SPI master set-up of an interface; false for a handle that is not open.
SIM_EXPORT bool ardeno_sim_ibsen_spi_init(void* handle, int chipSelectMap);
// One SPI transaction: the bytes written and those read back, size bytes each. False when the
// interface is not an initialised SPI master.
SIM_EXPORT bool ardeno_sim_ibsen_transfer(void* handle, std::uint8_t* read, const std::uint8_t* write,
                                          std::uint16_t size);
