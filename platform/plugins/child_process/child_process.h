#pragma once

#include <QIODevice>
#include <QProcess>
#include <QString>
#include <QStringList>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace vandrel::platform {

namespace detail {

#ifdef Q_OS_WIN
// Every child is put into one job that the system closes with the program: closing kills them.
inline HANDLE childJob()
{
    static const HANDLE job = [] {
        HANDLE handle = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (handle != nullptr) {
            SetInformationJobObject(handle, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        }
        return handle;
    }();
    return job;
}
#endif

} // namespace detail

// How a child learns that the program died without ending it: most are killed; one that writes a
// recording is asked to stop, which lets it finish the file. The request is only a best effort: it
// comes from the thread that started the child, and the kernel repeats it each time the child passes
// to another of the dying program's threads, which FFmpeg takes for an order to quit at once. A
// recording must therefore be written so that a file cut off anywhere plays.
enum class OnProgramDeath { kill, finish };

// The one way the program starts a child (FFmpeg for the transcoder, the editors, the frame
// extractor and the synthetic camera): the program and an argument list, never a shell, and a
// child that ends with the program. A killed or crashed program would otherwise leave FFmpeg
// running, and writing into the temporary folder, for as long as its input lasts.
inline void startChildProcess(QProcess& process, const QString& program, const QStringList& arguments,
    QIODevice::OpenMode mode, OnProgramDeath onDeath = OnProgramDeath::kill)
{
#ifdef Q_OS_LINUX
    const pid_t parent = ::getpid();
    const int deathSignal = onDeath == OnProgramDeath::finish ? SIGTERM : SIGKILL;
    process.setChildProcessModifier([parent, deathSignal] {
        // Runs in the child between fork and exec: only async-signal-safe calls.
        ::prctl(PR_SET_PDEATHSIG, deathSignal);
        // The program may have died before the line above took effect.
        if (::getppid() != parent) {
            ::_exit(127);
        }
    });
#else
    // The job that ends the children with the program can only kill them.
    Q_UNUSED(onDeath);
#endif
    process.start(program, arguments, mode);
#ifdef Q_OS_WIN
    if (process.processId() != 0) {
        if (HANDLE job = detail::childJob()) {
            HANDLE child
                = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(process.processId()));
            if (child != nullptr) {
                AssignProcessToJobObject(job, child);
                CloseHandle(child);
            }
        }
    }
#endif
}

// The same, for a process whose program and arguments are already set.
inline void startChildProcess(
    QProcess& process, QIODevice::OpenMode mode, OnProgramDeath onDeath = OnProgramDeath::kill)
{
    startChildProcess(process, process.program(), process.arguments(), mode, onDeath);
}

} // namespace vandrel::platform
