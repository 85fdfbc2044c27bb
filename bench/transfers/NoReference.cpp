// Built when OpenColorIO is not installed: no reference benchmarks.

#include "bench/transfers/Reference.hpp"

namespace bench {

void registerReference(const std::string&, Transfer, Direction, const std::vector<double>&) { }

} // namespace bench
