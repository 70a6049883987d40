/*
 * Appends each line as UTF-8 plus a newline to the file VANDREL_WIN32_TRACE names, which is read
 * once; when it is unset, nothing is written.
 */
#include "platform/win32/qt_bridge.h"

#include <QFile>

namespace vandrel::win32 {

void trace(const QString& line)
{
    static const QString path = qEnvironmentVariable("VANDREL_WIN32_TRACE");
    if (path.isEmpty()) {
        return;
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(line.toUtf8() + '\n');
    }
}

} // namespace vandrel::win32
