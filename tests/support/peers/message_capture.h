#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vandrel::identity_tests {

// Collects every Qt message (debug, warning, ...) while it lives, so a test can check that no
// credential reached any of them.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    bool contains(const QString& text) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QtMessageHandler m_previous;
};

} // namespace vandrel::identity_tests
