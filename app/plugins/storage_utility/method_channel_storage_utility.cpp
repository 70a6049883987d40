/*
 * Reads the free and total bytes of storage by invoking a named method over a platform method
 * channel. Each call sends the folder path and expects an integer answer. Both public calls go
 * through one helper, which turns any missing integer into a StorageSpaceError that carries the
 * caller's message.
 */
#include "app/plugins/storage_utility/method_channel_storage_utility.h"

#include "platform/engine/app/app_method_channel.h"

namespace vandrel::app_plugins {

using engine::EncodableMap;
using engine::EncodableValue;

namespace {

QCoro::Task<qint64> askBytes(std::string channel, std::string method, QString path, const char* failure)
{
    // The arguments are a map with the single key "path", whose value is the path as a UTF-8
    // std::string.
    EncodableValue arguments(EncodableMap { { EncodableValue("path"), EncodableValue(path.toStdString()) } });
    const auto answer
        = co_await engine::AppMethodChannel(std::move(channel)).invokeMethod(method, std::move(arguments));
    const auto bytes = answer.IntegerValue();
    // Any answer that is not an integer, including an empty one, throws with the message the
    // caller passed in.
    if (!bytes) {
        throw StorageSpaceError(failure);
    }
    co_return *bytes;
}

} // namespace

MethodChannelStorageUtility::MethodChannelStorageUtility(std::string channel)
    : m_channel(std::move(channel))
{
}

QCoro::Task<qint64> MethodChannelStorageUtility::getFreeBytes(QString path)
{
    co_return co_await askBytes(
        m_channel, "getFreeBytes", std::move(path), "Unable to get free bytes of storage space");
}

QCoro::Task<qint64> MethodChannelStorageUtility::getTotalBytes(QString path)
{
    co_return co_await askBytes(
        m_channel, "getTotalBytes", std::move(path), "Unable to get total bytes of storage space");
}

} // namespace vandrel::app_plugins
