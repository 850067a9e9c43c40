#!/usr/bin/python3
"""Times scipy.signal.savgol_filter on the data of SmoothingBench.cpp (1,000 spectra of
4,096 points; window 25, order 2, mode "mirror") for comparison with BM_SavitzkyGolay25Order2."""
import time

import numpy as np
from scipy.signal import savgol_filter

SPECTRA, POINTS = 1000, 4096
i = np.arange(POINTS)
data = np.array([0.5 + 0.3 * np.sin(i / 70.0 + s) + np.exp(-((i - 400.0 - s) / 15.0) ** 2)
                 + 0.02 * np.sin(i * 1.7 + s * 0.3) for s in range(SPECTRA)])


def best_of(f, repeats=5):
    best = float("inf")
    for _ in range(repeats):
        t0 = time.perf_counter()
        f()
        best = min(best, time.perf_counter() - t0)
    return best


per_row = best_of(lambda: [savgol_filter(row, 25, 2, mode="mirror") for row in data])
whole = best_of(lambda: savgol_filter(data, 25, 2, mode="mirror", axis=-1))
print(f"scipy savgol_filter, one call per spectrum: {per_row / SPECTRA * 1e6:.1f} us per spectrum")
print(f"scipy savgol_filter, one call for all:      {whole / SPECTRA * 1e6:.1f} us per spectrum")
