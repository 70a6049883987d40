#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace vandrel::services {

// The application's persistent key-value store: the signed-in session, the user's preferences
// and the upload queue. Every operation runs on the event loop.
class LocalStorage {
public:
    virtual ~LocalStorage() = default;

    // Null when the key is absent.
    virtual QCoro::Task<std::optional<QString>> getString(QString key) = 0;
    virtual QCoro::Task<bool> setString(QString key, QString value) = 0;
    virtual QCoro::Task<std::optional<bool>> getBool(QString key) = 0;
    virtual QCoro::Task<bool> setBool(QString key, bool value) = 0;
    virtual QCoro::Task<std::optional<QStringList>> getStringList(QString key) = 0;
    virtual QCoro::Task<bool> setStringList(QString key, QStringList value) = 0;
    // Removes the key whatever its kind.
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

} // namespace vandrel::services
