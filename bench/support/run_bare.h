#pragma once

// Running a bare command the way the benchmarks compare with: the program alone, no input, its
// output left to the terminal, successful only when it ends normally with status 0. The look-ups
// that set up or check a measurement run the same way but keep what the program prints.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace vandrel::bench {

inline bool runBare(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// What the program prints on its standard output; none when it failed.
inline std::optional<QByteArray> outputOf(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// The milliseconds from starting the command to its end; none when it failed.
inline std::optional<double> timeBare(const QString& program, const QStringList& arguments)
{
    QElapsedTimer clock;
    clock.start();
    const bool ok = runBare(program, arguments);
    const double ms = clock.nsecsElapsed() / 1e6;
    return ok ? std::optional(ms) : std::nullopt;
}

} // namespace vandrel::bench
