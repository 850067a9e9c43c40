#pragma once
// A spectrum from a picture: the brightness profile across a rectangle of it, one value per
// picture column (the mean over the rectangle's rows of (blue + green + red) div 3).

#include "core/Spectrum.h"

#include <QPoint>

class QImage;

namespace ardeno {

struct ImageSpectrumOptions {
    bool FlipSpectrum = false;   // values from the right picture edge to the left
    bool UseWlRange = false;     // a linear wavelength axis from StartWl to EndWl
    int StartWl = 0, EndWl = 0;  // nm; used when both are positive
    bool LiveAcquisition = false; // a camera frame: the record gets its time and source tag
    double seconds = 0;          // live: time since the acquisition started
};

// Whether no byte of a colour channel in the converted region exceeded 253.
struct ChannelsOK {
    bool BlueOK = true, GreenOK = true, RedOK = true;
};

// Converts columns left..right and rows top..bottom (1-based, inclusive) of the picture
// into spek's values. Edges outside the picture are moved into it; no column left gives an
// empty spectrum and no row a spectrum of zeros. The x axis is the wavelength range or
// pixels (StartX 0, dX 1); the y axis code stays.
ChannelsOK BitmapToSpectrum(Spek_Type& spek, const QImage& bitmap, int left, int right, int top, int bottom,
                            const ImageSpectrumOptions& options);

// The picture columns and rows (1-based, inclusive) under a region given by its corners in
// pixels of a picture control of controlWidth x controlHeight that shows the picture.
struct PictureRegion {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
};
// False (nothing to convert) when the control or the picture has no area.
bool RoiInBitmapPixels(QPoint pointA, QPoint pointB, int controlWidth, int controlHeight, int bitmapWidth,
                       int bitmapHeight, PictureRegion& region);

// Exposure of a camera frame in ms from the camera's exposure exponent e (2^e s): e itself
// for e >= 1, 2^e x 1000 for e <= 0.
double webcamExposureMs(int exponent);

} // namespace ardeno
