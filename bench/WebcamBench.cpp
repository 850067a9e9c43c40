// A 1920 x 1080 camera frame to a spectrum over the form's start ROI (50 pixels inside each
// edge), as every live read does; at 30 frames per second a read has 33 ms, and the
// conversion should stay under 5 ms on one core. The reference is a plain copy of the same
// frame (memcpy), the least any per-frame work costs; a frame in another pixel format goes
// through a 32-bit copy first (24-bit frames are read as they are).

#include "acquisition/ImageSpectrum.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstring>
#include <vector>

using namespace ardeno;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// A lamp's band: a bright stripe across the middle rows with a few lines along it.
QImage frame(QImage::Format format)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int r = 0; r < kHeight; ++r) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(r));
        const bool band = r > kHeight / 3 && r < 2 * kHeight / 3;
        for (int c = 0; c < kWidth; ++c) {
            const int v = band ? ((c % 240) < 6 ? 250 : 60 + c % 90) : 8 + (c + r) % 5;
            line[c] = qRgb(v, v * 3 / 4, v / 2);
        }
    }
    return image.convertToFormat(format);
}

void convert(benchmark::State& state, QImage::Format format)
{
    const QImage image = frame(format);
    Spek_Type s;
    ImageSpectrumOptions options;
    options.LiveAcquisition = true;
    for (auto _ : state) {
        BitmapToSpectrum(s, image, 50, kWidth - 50, 50, kHeight - 50, options);
        benchmark::DoNotOptimize(s.OrdinatenWerte.data());
    }
    state.SetBytesProcessed(state.iterations() * image.sizeInBytes());
}

void BM_FrameToSpectrum(benchmark::State& state)
{
    convert(state, QImage::Format_RGB32);
}
BENCHMARK(BM_FrameToSpectrum)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameToSpectrum24Bit(benchmark::State& state)
{
    convert(state, QImage::Format_RGB888);
}
BENCHMARK(BM_FrameToSpectrum24Bit)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: copying the frame's bytes.
void BM_FrameMemcpy(benchmark::State& state)
{
    const QImage image = frame(QImage::Format_RGB32);
    std::vector<uchar> copy(static_cast<std::size_t>(image.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(copy.data(), image.constBits(), copy.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * image.sizeInBytes());
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
