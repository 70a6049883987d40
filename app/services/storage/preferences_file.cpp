#include "app/services/storage/preferences_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSaveFile>

namespace vandrel::services {

namespace {

Q_LOGGING_CATEGORY(lcPreferences, "vandrel.storage")

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

std::shared_ptr<PreferencesFile> PreferencesFile::shared(const QString& filePath)
{
    static QHash<QString, std::weak_ptr<PreferencesFile>> files;
    const auto key = QFileInfo(filePath).absoluteFilePath();
    if (auto existing = files.value(key).lock()) {
        return existing;
    }
    auto file = std::make_shared<PreferencesFile>(filePath);
    files.insert(key, file);
    return file;
}

PreferencesFile::PreferencesFile(QString filePath)
    : m_filePath(std::move(filePath))
{
    QFile file(m_filePath);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPreferences) << "cannot read the preferences file" << m_filePath << file.errorString();
        return;
    }
    const auto text = file.readAll();
    auto document = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        // A damaged file must not stop the application from starting; its values are lost either way.
        qCWarning(lcPreferences) << "the preferences file" << m_filePath << "is damaged; starting without it";
        return;
    }
    m_values = std::move(document);
}

std::optional<Json> PreferencesFile::value(const QString& key) const
{
    const auto it = m_values.find(key.toStdString());
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return *it;
}

bool PreferencesFile::setValue(const QString& key, Json value)
{
    m_values[key.toStdString()] = std::move(value);
    return write();
}

bool PreferencesFile::remove(const QString& key)
{
    if (m_values.erase(key.toStdString()) == 0) {
        return true;
    }
    return write();
}

bool PreferencesFile::write() const
{
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        qCWarning(lcPreferences) << "cannot create the folder of" << m_filePath;
        return false;
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPreferences) << "cannot write" << m_filePath << file.errorString();
        return false;
    }
    // Set on the temporary file before any byte is written, so the values are never readable by others.
    if (!file.setPermissions(kOwnerOnly)) {
        qCWarning(lcPreferences) << "cannot restrict the permissions of" << m_filePath;
        file.cancelWriting();
        return false;
    }
    const auto text = m_values.dump(2);
    file.write(text.data(), static_cast<qint64>(text.size()));
    if (!file.commit()) {
        qCWarning(lcPreferences) << "cannot write" << m_filePath << file.errorString();
        return false;
    }
    return true;
}

} // namespace vandrel::services
