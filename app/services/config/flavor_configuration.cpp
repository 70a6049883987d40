/*
 * Parses a flavour's JSON configuration file and answers typed lookups by dotted path such as
 * "sso.providers". Each typed accessor goes through value, which walks the path with find and
 * treats a missing node and a JSON null alike. A missing or mistyped value throws
 * ConfigurationError naming the path and the source file.
 */
#include "app/services/config/flavor_configuration.h"

#include "app/services/config/configuration_error.h"

#include <QFile>

namespace vandrel::services {

FlavorConfiguration::FlavorConfiguration(nlohmann::ordered_json document, QString source)
    : m_document(std::move(document))
    , m_source(std::move(source))
{
}

std::shared_ptr<const FlavorConfiguration> FlavorConfiguration::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ConfigurationError(
            "cannot read configuration file " + path.toStdString() + ": " + file.errorString().toStdString());
    }
    return fromText(file.readAll(), path);
}

std::shared_ptr<const FlavorConfiguration> FlavorConfiguration::fromText(const QByteArray& text, const QString& source)
{
    // With exceptions turned off, malformed text parses to a discarded value, so bad JSON and a
    // top-level array or scalar end in the same ConfigurationError.
    auto document = nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        throw ConfigurationError("configuration file " + source.toStdString() + " is not a JSON object");
    }
    return std::make_shared<const FlavorConfiguration>(std::move(document), source);
}

const nlohmann::ordered_json* FlavorConfiguration::find(const std::string& path) const
{
    const nlohmann::ordered_json* node = &m_document;
    std::size_t start = 0;
    // Each pass takes the key up to the next dot: "a.b.c" looks up "a", "b", then "c". An empty
    // path looks up the key "" at the top level, and "a..b" looks up an empty key in the middle.
    while (start <= path.size()) {
        const auto dot = path.find('.', start);
        const auto key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Meeting a string, number or array before the last key ends the walk with nothing found.
        if (!node->is_object()) {
            return nullptr;
        }
        const auto it = node->find(key);
        if (it == node->end()) {
            return nullptr;
        }
        node = &*it;
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
    return node;
}

void FlavorConfiguration::fail(const std::string& path, const char* what) const
{
    throw ConfigurationError("configuration value '" + path + "' in " + m_source.toStdString() + " " + what);
}

bool FlavorConfiguration::contains(const std::string& path) const
{
    const auto* node = find(path);
    // A key present with the value null counts as absent, as it does in value.
    return node != nullptr && !node->is_null();
}

const nlohmann::ordered_json& FlavorConfiguration::value(const std::string& path) const
{
    const auto* node = find(path);
    if (node == nullptr || node->is_null()) {
        fail(path, "is missing");
    }
    return *node;
}

QString FlavorConfiguration::text(const std::string& path) const
{
    const auto& node = value(path);
    if (!node.is_string()) {
        fail(path, "must be a text");
    }
    return QString::fromStdString(node.get<std::string>());
}

bool FlavorConfiguration::boolean(const std::string& path) const
{
    const auto& node = value(path);
    if (!node.is_boolean()) {
        fail(path, "must be true or false");
    }
    return node.get<bool>();
}

qint64 FlavorConfiguration::integer(const std::string& path) const
{
    const auto& node = value(path);
    // A floating value such as 3.0 is refused even though it is whole.
    if (!node.is_number_integer()) {
        fail(path, "must be an integer");
    }
    return node.get<qint64>();
}

} // namespace vandrel::services
