#pragma once

#include <QMetaType>
#include <QString>

namespace vandrel::recorder {

// What the recorder closes with, when it closes with something: the finished video in the
// "result" folder, or the event log when saving it failed. A recorder left without a recording
// closes with no value at all.
class RecorderResult {
public:
    enum class Kind { file, eventLog };

    RecorderResult() = default;
    static RecorderResult file(QString path) { return RecorderResult(Kind::file, std::move(path)); }
    static RecorderResult eventLog(QString text) { return RecorderResult(Kind::eventLog, std::move(text)); }

    Kind kind() const { return m_kind; }
    bool isFile() const { return m_kind == Kind::file; }
    // The video's path for a file, the entries joined with "\n" for an event log.
    const QString& value() const { return m_value; }

    friend bool operator==(const RecorderResult&, const RecorderResult&) = default;

private:
    RecorderResult(Kind kind, QString value)
        : m_kind(kind)
        , m_value(std::move(value))
    {
    }

    Kind m_kind = Kind::file;
    QString m_value;
};

} // namespace vandrel::recorder

Q_DECLARE_METATYPE(vandrel::recorder::RecorderResult)
