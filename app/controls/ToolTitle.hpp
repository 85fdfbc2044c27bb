#pragma once
// The English title the interface shows for a tool id of a flow (the persisted names of stages,
// curve channels and options, some of them Portuguese). An id without a title is its own title.

#include <string>
#include <string_view>

std::string toolTitle(std::string_view tool);
