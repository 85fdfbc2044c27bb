#pragma once
// Whether a clip card shows the graded mark: whether the clip's flows hold anything that changes
// the picture beyond colour management.

#include "core/model/Grade.hpp"

bool hasGrade(const Grade& grade);
