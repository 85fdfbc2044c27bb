#pragma once
// A grade from before flows gets a flow list when its clip is first selected: the input transform,
// its corrections as one flow, the output transform.

#include "core/model/Grade.hpp"

// Gives a grade without a flow list its flows; a grade that has one, even empty, stays unchanged.
// Returns whether it changed.
bool convertToFlows(Grade& grade);
