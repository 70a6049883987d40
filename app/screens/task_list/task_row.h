#pragma once

#include <QString>

#include <optional>

namespace vandrel::screens {

// What one row of the task list shows for one upload task.
struct TaskRow {
    enum class Kind { succeeded, failed, running, waiting };

    QString id;
    QString name;
    QString image;
    // "mm:ss", empty while the duration is unknown.
    QString duration;
    Kind kind = Kind::waiting;
    QString status;
    // What the action button does, as its tooltip says it; for a failed task also how to cancel it
    // without holding the button down.
    QString actionHint;
    // The running task's percentage (0 to 100) and its label; none for the others.
    std::optional<double> progress;
    QString percentText;
};

} // namespace vandrel::screens
