// Built when OpenColorIO is not installed: no reference benchmark.

#include "bench/program/OcioReference.hpp"

namespace bench {

void registerOcioTransform(const std::string&, const Mat3&, int, int) { }

} // namespace bench
