#pragma once
// Frames of the link as pictures the preview shows.

#include <QImage>

#include "core/link/FrameFile.hpp"

// Four premultiplied half floats per pixel, as the frame file holds them.
QImage frameImage(const FinalCutLink::FrameImage& frame);
