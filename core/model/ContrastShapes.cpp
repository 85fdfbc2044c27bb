/*
 * Reads the curve table one curve after another, assembling each float from four little-endian
 * bytes so that the result does not depend on the machine's byte order.
 */
#include "core/model/ContrastShapes.hpp"

#include <bit>

#include "core/model/ResourceTable.hpp"
#include "platform/paths/Paths.hpp"

std::optional<ContrastShapes> ContrastShapes::load(const std::filesystem::path& file)
{
    const auto bytes = resource_table::readExact(file, byteCount);
    if (!bytes)
        return std::nullopt;
    ContrastShapes shapes;
    std::size_t at = 0;
    for (Curve& curve : shapes.curves)
        for (float& value : curve) {
            value = std::bit_cast<float>(resource_table::littleEndian32(*bytes, at));
            at += 4;
        }
    return shapes;
}

const std::optional<ContrastShapes>& ContrastShapes::bundled()
{
    // A failed load is kept as well, so the file is not tried again.
    static const std::optional<ContrastShapes> shapes = [] { return load(platform::paths::resource(resourceName)); }();
    return shapes;
}
