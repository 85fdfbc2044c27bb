#pragma once
// One value of the user defaults: a Bool, an integer, a double, a text, bytes, or an array or a
// dictionary of further values. The kinds are kept apart: false is a Bool, never a missing value,
// and 1 is an integer, never a double.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace platform {

struct DefaultsValue {
    using Data = std::vector<std::uint8_t>;
    using Array = std::vector<DefaultsValue>;
    using Dictionary = std::map<std::string, DefaultsValue, std::less<>>;
    using Storage = std::variant<bool, std::int64_t, double, std::string, Data, Array, Dictionary>;

    Storage storage = false;

    DefaultsValue() = default;
    DefaultsValue(bool value) : storage(value) { }
    // Every integer type becomes the one integer kind; without this an int would turn into a Bool.
    template<typename Integer>
    requires(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>) DefaultsValue(Integer value)
        : storage(std::int64_t(value))
    {
    }
    DefaultsValue(double value) : storage(value) { }
    DefaultsValue(std::string value) : storage(std::move(value)) { }
    DefaultsValue(const char* value) : storage(std::string(value)) { }
    DefaultsValue(Data value) : storage(std::move(value)) { }
    DefaultsValue(Array value) : storage(std::move(value)) { }
    DefaultsValue(Dictionary value) : storage(std::move(value)) { }

    // The stored value when it is of kind T, else null.
    template<typename T> const T* get() const { return std::get_if<T>(&storage); }

    bool operator==(const DefaultsValue&) const = default;
};

} // namespace platform
