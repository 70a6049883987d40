#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>

namespace vandrel::services {

using Json = nlohmann::ordered_json;

// A required field that is missing or of another type; the whole record fails to decode.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads JSON text through Qt's parser, which is several times faster than the JSON library's on
// long texts such as the stored upload queue. Null unless the text is one JSON object or array.
// Objects come back with their members in name order.
std::optional<Json> parseJson(const QByteArray& utf8);

// Strict field readers over a JSON object. "optional" readers accept a missing key or null, but
// still reject a value of another type.
namespace json_fields {

const Json& requireObject(const Json& json, const char* key);
QString requireText(const Json& json, const char* key);
bool requireBool(const Json& json, const char* key);
const Json& requireArray(const Json& json, const char* key);
std::optional<QString> optionalText(const Json& json, const char* key);
std::optional<bool> optionalBool(const Json& json, const char* key);
// The value under key when it is present and not null.
const Json* presentValue(const Json& json, const char* key);
void expectObject(const Json& json, const char* what);

inline std::string toStd(const QString& text)
{
    return text.toStdString();
}
inline QString toQ(const std::string& text)
{
    return QString::fromStdString(text);
}

// Writes an optional value, or null unless nulls are removed.
template <typename T, typename Convert>
void putOptional(Json& json, const char* key, const std::optional<T>& value, bool removeNull, Convert convert)
{
    if (value) {
        json[key] = convert(*value);
    } else if (!removeNull) {
        json[key] = nullptr;
    }
}

inline void putOptionalText(Json& json, const char* key, const std::optional<QString>& value, bool removeNull)
{
    putOptional(json, key, value, removeNull, [](const QString& v) { return toStd(v); });
}

inline void putOptionalBool(Json& json, const char* key, const std::optional<bool>& value, bool removeNull)
{
    putOptional(json, key, value, removeNull, [](bool v) { return v; });
}

} // namespace json_fields
} // namespace vandrel::services
