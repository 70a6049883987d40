/*
 * Saves HOME and the two XDG folder variables, points HOME at a fresh temporary folder holding a
 * Documents folder, and puts all three back on destruction.
 */
#include "tests/support/temp_home.h"

#include <QDir>

namespace vandrel::test_support {

namespace {

void restore(const char* name, const QByteArray& value)
{
    // A null value means the variable was unset before, so it is removed rather than set to empty.
    if (value.isNull()) {
        qunsetenv(name);
    } else {
        qputenv(name, value);
    }
}

} // namespace

TempHome::TempHome()
    : m_oldHome(qgetenv("HOME"))
    , m_oldDataHome(qgetenv("XDG_DATA_HOME"))
    , m_oldConfigHome(qgetenv("XDG_CONFIG_HOME"))
{
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    // Unset so that the data and config folders fall back to ones under the new HOME.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    QDir(m_dir.path()).mkpath(QStringLiteral("Documents"));
}

TempHome::~TempHome()
{
    restore("HOME", m_oldHome);
    restore("XDG_DATA_HOME", m_oldDataHome);
    restore("XDG_CONFIG_HOME", m_oldConfigHome);
}

QString TempHome::documents() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("Documents"));
}

} // namespace vandrel::test_support
