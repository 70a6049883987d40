#include "app/services/model/json_fields.h"

namespace vandrel::services::json_fields {

namespace {

[[noreturn]] void fail(const char* key, const char* what)
{
    throw DecodeError(std::string("field \"") + key + "\" " + what);
}

const Json& require(const Json& json, const char* key)
{
    expectObject(json, "record");
    const auto it = json.find(key);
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
