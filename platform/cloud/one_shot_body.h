#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QPointer>

namespace vandrel::platform::cloud {

// A request body that can be read once only. Qt's HTTP layer sends a request again on a new
// connection when the old one closed before any answer, but only when it can rewind the body: with
// this device it cannot, so the request fails instead of reaching the service twice (a resent POST
// creates a second workflow or report).
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes);
    // Streams what is left of source, which must stay open until the answer.
    explicit OneShotBody(QIODevice* source);

    // What is left to send; the request's Content-Length.
    qint64 length() const { return m_length; }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    QPointer<QIODevice> m_source;
    qint64 m_length = 0;
    qint64 m_sent = 0;
};

} // namespace vandrel::platform::cloud
