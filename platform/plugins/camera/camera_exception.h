#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace vandrel::platform {

// A camera operation failed: a code (text) and a description, when the platform gave one.
class CameraException : public std::runtime_error {
public:
    CameraException(QString code, std::optional<QString> description)
        : std::runtime_error(("CameraException(" + code + ", " + description.value_or(QString()) + ")").toStdString())
        , m_code(std::move(code))
        , m_description(std::move(description))
    {
    }

    const QString& code() const { return m_code; }
    const std::optional<QString>& description() const { return m_description; }

private:
    QString m_code;
    std::optional<QString> m_description;
};

} // namespace vandrel::platform
