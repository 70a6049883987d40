/*
 * A wrapper over a std::variant that holds the standard codec's value kinds, with lists and maps
 * of itself, plus the equality and total order that maps of values need as keys. Any argument the
 * variant can be built from constructs it; getIf, is, IntegerValue and find read it without
 * throwing. Both comparisons first compare which kind is held, so values of different kinds never
 * match: int32 5 and int64 5 are two different keys.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace vandrel::engine {

class EncodableValue;
using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;
using EncodableBytes = std::vector<std::uint8_t>;
using EncodableVariant = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string,
    EncodableBytes, EncodableList, EncodableMap>;

// A value that the standard codec carries between the application and the plug-ins: null, bool,
// 32- and 64-bit integers, double, UTF-8 string, bytes, lists and maps of values.
class EncodableValue {
public:
    EncodableValue() = default;
    // Excluded for EncodableValue itself so that copies and moves use the implicit constructors,
    // not this template.
    template <typename T,
        typename = std::enable_if_t<
            !std::is_same_v<std::decay_t<T>, EncodableValue> && std::is_constructible_v<EncodableVariant, T&&>>>
    EncodableValue(T&& value)
        : m_value(std::forward<T>(value))
    {
    }
    // A text literal is a string, never a bool.
    EncodableValue(const char* text)
        : m_value(std::string(text))
    {
    }

    const EncodableVariant& variant() const { return m_value; }
    template <typename T> const T* getIf() const { return std::get_if<T>(&m_value); }
    template <typename T> bool is() const { return std::holds_alternative<T>(m_value); }
    bool IsNull() const { return is<std::monostate>(); }
    // The integer, whichever of the two widths carries it.
    std::optional<std::int64_t> IntegerValue() const
    {
        if (const auto* v = getIf<std::int32_t>()) {
            return *v;
        }
        if (const auto* v = getIf<std::int64_t>()) {
            return *v;
        }
        return std::nullopt;
    }
    // The member of a map value by key; null when this is no map or has no such key.
    const EncodableValue* find(const EncodableValue& key) const
    {
        const auto* map = getIf<EncodableMap>();
        if (map == nullptr) {
            return nullptr;
        }
        // Looks the key up with operator< below, so an int32 key never finds an int64 entry.
        const auto found = map->find(key);
        return found == map->end() ? nullptr : &found->second;
    }

    friend bool operator==(const EncodableValue& a, const EncodableValue& b)
    {
        if (a.m_value.index() != b.m_value.index()) {
            return false;
        }
        return std::visit(
            [&b](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                // The kinds match, so this get cannot throw.
                const T& y = std::get<T>(b.m_value);
                if constexpr (std::is_same_v<T, std::monostate>) {
                    return true;
                } else if constexpr (std::is_same_v<T, EncodableList>) {
                    // The four-iterator form also compares lengths, so [1] differs from [1, 2].
                    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                        [](const EncodableValue& p, const EncodableValue& q) { return p == q; });
                } else if constexpr (std::is_same_v<T, EncodableMap>) {
                    // Both maps are sorted by the same order, so equal maps line up pair by pair.
                    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                        [](const auto& p, const auto& q) { return p.first == q.first && p.second == q.second; });
                } else {
                    return x == y;
                }
            },
            a.m_value);
    }
    friend bool operator!=(const EncodableValue& a, const EncodableValue& b) { return !(a == b); }
    // A total order for map keys: by kind, then by value.
    friend bool operator<(const EncodableValue& a, const EncodableValue& b)
    {
        if (a.m_value.index() != b.m_value.index()) {
            // Kinds are ordered by their position in the variant: null, bool, int32, int64,
            // double, string, bytes, list, map. So true comes before int32 0.
            return a.m_value.index() < b.m_value.index();
        }
        return std::visit(
            [&b](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                const T& y = std::get<T>(b.m_value);
                if constexpr (std::is_same_v<T, std::monostate>) {
                    // Null is never less than null, which keeps the order strict.
                    return false;
                } else if constexpr (std::is_same_v<T, EncodableList>) {
                    // Example: [1] < [1, 2] and [1, 5] < [2].
                    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                        [](const EncodableValue& p, const EncodableValue& q) { return p < q; });
                } else if constexpr (std::is_same_v<T, EncodableMap>) {
                    return std::lexicographical_compare(
                        x.begin(), x.end(), y.begin(), y.end(), [](const auto& p, const auto& q) {
                            // Keys decide first; values are compared only when the keys are
                            // equivalent.
                            if (p.first < q.first) {
                                return true;
                            }
                            if (q.first < p.first) {
                                return false;
                            }
                            return p.second < q.second;
                        });
                } else {
                    // Strings and bytes compare byte by byte, the rest by their own operator<.
                    return x < y;
                }
            },
            a.m_value);
    }

private:
    EncodableVariant m_value;
};

} // namespace vandrel::engine
