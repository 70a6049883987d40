/*
 * Every value is kept as a QVariant in one public hash that tests may seed or inspect. A get
 * answers nothing only when the key is absent; otherwise it converts whatever is stored to the
 * requested type.
 */
#pragma once

#include "app/services/storage/local_storage.h"

#include <QHash>
#include <QVariant>

namespace vandrel::test_support {

// An in-memory store for suites that test the store's users, not the store.
class FakeLocalStorage : public services::LocalStorage {
public:
    QCoro::Task<std::optional<QString>> getString(QString key) override
    {
        co_return m_values.contains(key) ? std::optional<QString>(m_values.value(key).toString()) : std::nullopt;
    }
    QCoro::Task<bool> setString(QString key, QString value) override { co_return put(key, value); }
    QCoro::Task<std::optional<bool>> getBool(QString key) override
    {
        co_return m_values.contains(key) ? std::optional<bool>(m_values.value(key).toBool()) : std::nullopt;
    }
    QCoro::Task<bool> setBool(QString key, bool value) override { co_return put(key, value); }
    QCoro::Task<std::optional<QStringList>> getStringList(QString key) override
    {
        co_return m_values.contains(key) ? std::optional<QStringList>(m_values.value(key).toStringList())
                                         : std::nullopt;
    }
    QCoro::Task<bool> setStringList(QString key, QStringList value) override { co_return put(key, value); }
    QCoro::Task<bool> remove(QString key) override
    {
        // The key is removed even when writes fail; only the reported result follows failWrites.
        m_values.remove(key);
        co_return !failWrites;
    }

    // Makes every write report failure (the value is not kept).
    bool failWrites = false;
    QHash<QString, QVariant> m_values;

private:
    // Shared by the three setters: with failWrites set, nothing is stored and false is returned.
    bool put(const QString& key, const QVariant& value)
    {
        if (failWrites) {
            return false;
        }
        m_values.insert(key, value);
        return true;
    }
};

} // namespace vandrel::test_support
