/*
 * Turns JSON text into the ordered nlohmann values the models use: it parses with Qt, then copies
 * the result value by value. It also supplies strict readers that decode records from those
 * values. Each reader first requires an object and treats a missing key and null alike. A wrong
 * type throws a DecodeError naming the key, and a required reader throws for absence too.
 */
#include "app/services/model/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

namespace vandrel::services {

namespace {

Json fromQtJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        // Qt keeps a number written without a fraction as an integer; so does the JSON library.
        const auto variant = value.toVariant();
        // A whole number such as 42 comes out of toVariant as LongLong and stays an integer, while
        // 4.5 becomes a double.
        if (variant.typeId() == QMetaType::LongLong) {
            return variant.toLongLong();
        }
        return value.toDouble();
    }
    case QJsonValue::String:
        return value.toString().toStdString();
    case QJsonValue::Array: {
        const auto array = value.toArray();
        Json json = Json::array();
        // Reserving the final size up front avoids regrowing the vector while elements are
        // appended.
        json.get_ref<Json::array_t&>().reserve(static_cast<std::size_t>(array.size()));
        for (const auto& element : array) {
            json.push_back(fromQtJson(element));
        }
        return json;
    }
    case QJsonValue::Object: {
        const auto object = value.toObject();
        Json json = Json::object();
        // QJsonObject iterates its keys in sorted order, and ordered_json keeps insertion order,
        // so members end up in name order.
        for (auto it = object.begin(); it != object.end(); ++it) {
            json[it.key().toStdString()] = fromQtJson(it.value());
        }
        return json;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // Null and undefined both become JSON null.
    return nullptr;
}

} // namespace

std::optional<Json> parseJson(const QByteArray& utf8)
{
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(utf8, &error);
    // Any syntax error gives no value rather than a partial one.
    if (error.error != QJsonParseError::NoError) {
        return std::nullopt;
    }
    if (document.isObject()) {
        return fromQtJson(document.object());
    }
    if (document.isArray()) {
        return fromQtJson(document.array());
    }
    // A document that is neither an object nor an array gives no value either.
    return std::nullopt;
}

} // namespace vandrel::services

namespace vandrel::services::json_fields {

namespace {

[[noreturn]] void fail(const char* key, const char* what)
{
    // For example, a missing "clientIP" throws the text: field "clientIP" is missing.
    throw DecodeError(std::string("field \"") + key + "\" " + what);
}

const Json& require(const Json& json, const char* key)
{
    expectObject(json, "record");
    const auto it = json.find(key);
    // A null counts as missing, so a required field sent as null is refused.
    if (it == json.end() || it->is_null()) {
        fail(key, "is missing");
    }
    return *it;
}

} // namespace

void expectObject(const Json& json, const char* what)
{
    if (!json.is_object()) {
        throw DecodeError(std::string(what) + " is not a JSON object");
    }
}

const Json* presentValue(const Json& json, const char* key)
{
    expectObject(json, "record");
    const auto it = json.find(key);
    // The pointer points into json and stays valid only while json lives unchanged.
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

const Json& requireObject(const Json& json, const char* key)
{
    const auto& value = require(json, key);
    if (!value.is_object()) {
        fail(key, "is not an object");
    }
    return value;
}

const Json& requireArray(const Json& json, const char* key)
{
    const auto& value = require(json, key);
    if (!value.is_array()) {
        fail(key, "is not an array");
    }
    return value;
}

QString requireText(const Json& json, const char* key)
{
    const auto& value = require(json, key);
    if (!value.is_string()) {
        fail(key, "is not a text");
    }
    return toQ(value.get<std::string>());
}

bool requireBool(const Json& json, const char* key)
{
    const auto& value = require(json, key);
    if (!value.is_boolean()) {
        fail(key, "is not a bool");
    }
    return value.get<bool>();
}

std::optional<QString> optionalText(const Json& json, const char* key)
{
    const auto* value = presentValue(json, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        fail(key, "is not a text");
    }
    return toQ(value->get<std::string>());
}

std::optional<bool> optionalBool(const Json& json, const char* key)
{
    const auto* value = presentValue(json, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_boolean()) {
        fail(key, "is not a bool");
    }
    return value->get<bool>();
}

} // namespace vandrel::services::json_fields
