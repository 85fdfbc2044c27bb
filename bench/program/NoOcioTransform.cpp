// Built when OpenColorIO is not installed: no reference benchmark.

#include "OcioReference.hpp"

namespace bench {

void registerOcioTransform(const std::string&, const Mat3&, int, int) {}

} // namespace bench
