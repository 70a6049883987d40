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
    // The running task's percentage (0 to 100) and its label; none for the others.
    std::optional<double> progress;
    QString percentText;
};

} // namespace vandrel::screens
