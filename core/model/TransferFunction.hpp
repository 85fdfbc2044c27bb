#pragma once
// A transfer curve ready to evaluate: its formula, or for the DJI curves its sampled table.

#include <optional>
#include <utility>
#include <vector>

#include "core/model/SampledCurve.hpp"
#include "core/model/Transfer.hpp"
#include "core/model/Vec3.hpp"

struct TransferFunction {
    class Catalog;

    Transfer transfer = Transfer::linear;
    std::optional<SampledCurve> sampled;

    // "DJI D-Log 2" and "DJI D-Log M" take their table from the camera profiles; it stays absent
    // when the profiles cannot provide it, and evaluating the curve then throws CameraProfilesError.
    explicit TransferFunction(Transfer transfer);
    TransferFunction(Transfer transfer, std::optional<SampledCurve> sampled);

    // Code value to linear light, and back; the vector forms treat each channel alone.
    double decode(double code) const;
    double encode(double linear) const;
    RGB decode(const RGB& code) const;
    RGB encode(const RGB& linear) const;

    // Every transfer's function, built once on first use and read-only afterwards.
    static const Catalog& catalog();

    friend bool operator==(const TransferFunction&, const TransferFunction&) = default;
};

class TransferFunction::Catalog {
public:
    // One function per transfer, in allCases order.
    explicit Catalog(std::vector<TransferFunction> functions) : m_functions(std::move(functions)) { }

    const TransferFunction& operator[](Transfer t) const { return m_functions[static_cast<size_t>(t)]; }
    const std::vector<TransferFunction>& all() const { return m_functions; }

private:
    std::vector<TransferFunction> m_functions;
};
