/*
 * Applies the setting ranges to a loaded record and reads int32 keys without undefined
 * conversions. KeepWithinLimits walks the key table alongside a default-constructed record.
 * Overload resolution on each range's type picks a Keep: a SettingRange field outside its range
 * takes the default record's value, a SettingRangeOr field takes the range's own outside value,
 * and an AnyValue field is left as it is.
 */
#include "core/config/SettingLimits.h"

#include "core/config/AppConfig.h"
#include "core/config/SettingKeys.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace Core {
namespace {

template <typename T> void Keep(T& field, const SettingRange<T>& range, T fallback) {
    if (!range.Contains(field))
        field = fallback;
}
// The fallback argument is ignored here, so an outside lastResolutionMs becomes 0.0, not the
// default record's value.
template <typename T> void Keep(T& field, const SettingRangeOr<T>& limits, T) {
    if (!limits.range.Contains(field))
        field = limits.outside;
}
template <typename T> void Keep(T&, AnyValue, const T&) {}

} // namespace

void KeepWithinLimits(AppConfig& c) {
    const AppConfig d;
    ForEachSettingKey([&](const char*, auto field, const auto& range) { Keep(c.*field, range, d.*field); });
}

double ProfileResolutionAsKept(double resMs) { return std::isfinite(resMs) ? resMs : kDefaultProfileResMs; }

std::int32_t ReadInt32Setting(const nlohmann::json& document, const char* key, std::int32_t fallback) {
    if (!document.is_object())
        return document.value(key, fallback); // throws as every key does
    const auto it = document.find(key);
    if (it == document.end())
        return fallback;
    const nlohmann::json& value = *it;
    if (value.is_number_float()) {
        // Truncation toward zero lands inside int32 exactly for these (NaN fails both).
        const double number = value.get<double>();
        // For example, -2147483648.7 truncates to -2147483648 and is kept, while 2147483648.0
        // gives the fallback.
        return number > -2147483649.0 && number < 2147483648.0 ? static_cast<std::int32_t>(number) : fallback;
    }
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // An unsigned value above INT32_MAX, such as 3000000000, gives the fallback instead of
        // wrapping to a negative number.
        return number <= 2147483647u ? static_cast<std::int32_t>(number) : fallback;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        return number >= INT32_MIN && number <= INT32_MAX ? static_cast<std::int32_t>(number) : fallback;
    }
    return value.get<std::int32_t>(); // a boolean as 0 or 1; any other type throws
}

} // namespace Core
