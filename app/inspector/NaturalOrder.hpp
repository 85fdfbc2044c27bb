#pragma once
// The order a person sorts names in: case aside, runs of digits compared by their value, so
// "C-Log 2" comes before "C-Log 10" and "Rec.709" before "Rec.2020".

#include <QString>

namespace inspector {

bool naturalLess(const QString& a, const QString& b);

} // namespace inspector
