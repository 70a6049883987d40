#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <memory>

namespace vandrel::services {

// The per-flavour values (service hosts, cloud options, identity-service ids, keys) read from
// config/<flavour>.json. Every accessor names the dotted path it reads, so a missing or mistyped
// value stops start-up with a message that says which one.
class FlavorConfiguration {
public:
    FlavorConfiguration(nlohmann::ordered_json document, QString source);

    // Reads a configuration file; throws ConfigurationError when it is missing or not a JSON object.
    static std::shared_ptr<const FlavorConfiguration> load(const QString& path);
    static std::shared_ptr<const FlavorConfiguration> fromText(const QByteArray& text, const QString& source);

    QString text(const std::string& path) const;
    bool boolean(const std::string& path) const;
    qint64 integer(const std::string& path) const;
    const nlohmann::ordered_json& value(const std::string& path) const;
    bool contains(const std::string& path) const;

    const QString& source() const { return m_source; }
    const nlohmann::ordered_json& document() const { return m_document; }

private:
    const nlohmann::ordered_json* find(const std::string& path) const;
    [[noreturn]] void fail(const std::string& path, const char* what) const;

    nlohmann::ordered_json m_document;
    QString m_source;
};

} // namespace vandrel::services
