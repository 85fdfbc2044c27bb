#pragma once
// Shows the filter's panel in a window the host opens for the effect: the newest remote-window
// interface the host offers, an 860 x 500 titled and closable window, and one panel per window
// (asking again reloads it).

#include "platform/fxplug/PROAPIAccessing.hpp"

void MirandelOpenEditor(platform::fxplug::PROAPIAccessing* manager);
