/*
 * Swaps in a handler that appends every Qt message to one file-wide list while an object lives,
 * then restores the previous handler; meanwhile messages are not passed on to it.
 */
#include "tests/support/peers/message_capture.h"

namespace vandrel::identity_tests {

namespace {
QStringList g_messages;
}

MessageCapture::MessageCapture()
{
    g_messages.clear();
    m_previous = qInstallMessageHandler(&MessageCapture::handle);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
}

void MessageCapture::handle(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages << message;
}

bool MessageCapture::contains(const QString& text) const
{
    for (const auto& message : g_messages) {
        if (message.contains(text)) {
            return true;
        }
    }
    return false;
}

} // namespace vandrel::identity_tests
