/*
 * Wraps a byte array, or what is left of another device, as a forward-only device whose length is
 * fixed when it is built. Each read only moves a counter forward, and nothing resets it.
 */
#include "platform/cloud/one_shot_body.h"

#include <algorithm>
#include <cstring>

namespace vandrel::platform::cloud {

OneShotBody::OneShotBody(QByteArray bytes)
    : m_bytes(std::move(bytes))
    , m_length(m_bytes.size())
{
    open(QIODevice::ReadOnly);
}

OneShotBody::OneShotBody(QIODevice* source)
    : m_source(source)
    , m_length(source != nullptr ? std::max<qint64>(0, source->size() - source->pos()) : 0)
{
    open(QIODevice::ReadOnly);
}

qint64 OneShotBody::bytesAvailable() const
{
    // The unsent remainder plus whatever QIODevice itself still holds in its buffer.
    return m_length - m_sent + QIODevice::bytesAvailable();
}

qint64 OneShotBody::readData(char* data, qint64 maxSize)
{
    const qint64 wanted = std::min(maxSize, m_length - m_sent);
    // Once m_length bytes have been handed out, -1 reports the end of the data.
    if (wanted <= 0) {
        return -1;
    }
    qint64 read = 0;
    if (m_source) {
        read = m_source->read(data, wanted);
    } else {
        std::memcpy(data, m_bytes.constData() + m_sent, static_cast<std::size_t>(wanted));
        read = wanted;
    }
    if (read > 0) {
        m_sent += read;
    }
    return read;
}

} // namespace vandrel::platform::cloud
