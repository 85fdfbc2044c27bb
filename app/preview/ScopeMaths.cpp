/*
 * Maps density to opacity: quadratic below 1, logarithmic above, meeting at 0.45, then levelling
 * off towards 0.99.
 */
#include "app/preview/ScopeMaths.hpp"

namespace preview::scope_maths {

double traceOpacity(double density, double brightness)
{
    if (!(density > 0.0))
        return 0.0;
    const double energy = density < 1.0 ? 0.45 * density * density : 0.45 + 0.72 * std::log2(density);
    return 0.99 * (1.0 - std::exp2(-energy * brightness));
}

} // namespace preview::scope_maths
