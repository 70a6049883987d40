#pragma once

#include "app/services/model/json_fields.h"

#include <QByteArray>

#include <optional>
#include <string_view>

namespace vandrel::services {

// Reads the JSON that the local store and the upload queue write (objects, arrays, texts, booleans,
// null, numbers without exponent) in one pass straight into the JSON library's values, which costs a
// fraction of parseJson's way through Qt's document. The result is the one parseJson gives: objects
// with their members in name order, a number written without a fraction as an integer. Null for
// anything else (an exponent, a member name that is not ASCII or comes twice, damaged text).
std::optional<Json> readStoredJsonFast(std::string_view utf8);

// True when JSON writes the text as it is between its quotes (printable ASCII without quote or
// backslash), as every enciphered text is.
bool isPlainJsonText(std::string_view text);

// The fast reader, and parseJson where it declines: the same result as parseJson for every text.
std::optional<Json> readStoredJson(const QByteArray& utf8);

} // namespace vandrel::services
