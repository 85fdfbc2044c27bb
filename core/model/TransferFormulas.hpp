#pragma once
// The closed formulas of the transfer curves, one channel at a time, and the catalog-backed
// decode/encode of any transfer.

#include "core/model/Transfer.hpp"

namespace ColorEngine {

// Code value to linear light by the transfer's closed formula. The two sampled DJI curves have
// none: asking for them throws std::invalid_argument.
double decodeAnalytic(double value, Transfer transfer);
// Linear light to code value; the inverse of decodeAnalytic.
double encodeAnalytic(double value, Transfer transfer);

// The formula part of "DJI D-Log 2", used above code 1.0.
double dlog2Top(double code);
double dlog2TopInverse(double linear);

// Fixed helpers equal to the formulas of "DaVinci Intermediate" (decode), "sRGB" and
// "Sony S-Log3" (encode).
double decodeIntermediate(double code);
double encodeSRGB(double linear);
double encodeSLog3(double linear);

// Through the catalog's TransferFunction of the transfer. Hot loops fetch the function once
// (transfer::function) instead.
double decode(double value, Transfer transfer);
double encode(double value, Transfer transfer);

} // namespace ColorEngine
