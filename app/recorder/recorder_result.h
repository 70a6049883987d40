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
    // The code of the recorder's message when saving failed, the one case that returns the event log.
    static constexpr int kSavingFailedCode = 619;

    RecorderResult() = default;
    static RecorderResult file(QString path) { return RecorderResult(Kind::file, std::move(path)); }
    // `failure` is what the recorder's message said after its code; the screen may close before
    // the user has read it, so the page it closes to says it again.
    static RecorderResult eventLog(QString text, QString failure = {})
    {
        RecorderResult result(Kind::eventLog, std::move(text));
        result.m_failure = std::move(failure);
        return result;
    }

    Kind kind() const { return m_kind; }
    bool isFile() const { return m_kind == Kind::file; }
    // The video's path for a file, the entries joined with "\n" for an event log.
    const QString& value() const { return m_value; }
    const QString& failure() const { return m_failure; }

    friend bool operator==(const RecorderResult&, const RecorderResult&) = default;

private:
    RecorderResult(Kind kind, QString value)
        : m_kind(kind)
        , m_value(std::move(value))
    {
    }

    Kind m_kind = Kind::file;
    QString m_value;
    QString m_failure;
};

} // namespace vandrel::recorder

Q_DECLARE_METATYPE(vandrel::recorder::RecorderResult)
