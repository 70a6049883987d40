#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vandrel::test_support {

// Points HOME (and so the documents and data folders) at a fresh folder for the life of the object,
// so a test never touches the real user's files.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString documents() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldDataHome;
    QByteArray m_oldConfigHome;
};

} // namespace vandrel::test_support
