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

// The one way the program starts a child (FFmpeg for the transcoder, the editors, the frame
// extractor and the synthetic camera): the program and an argument list, never a shell, and a
// child that ends with the program. A killed or crashed program would otherwise leave FFmpeg
// running, and writing into the temporary folder, for as long as its input lasts.
// The child is killed, never asked to finish, also when it writes a recording (which must
// therefore play however it is cut off): the death signal comes from the thread that started the
// child, and the kernel sends it again each time the child passes to another of the dying
// program's threads; FFmpeg takes a few such requests for an order to quit at once, and may hang
// in doing so, holding its file for good.
inline void startChildProcess(
    QProcess& process, const QString& program, const QStringList& arguments, QIODevice::OpenMode mode)
{
#ifdef Q_OS_LINUX
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        // Runs in the child between fork and exec: only async-signal-safe calls.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program may have died before the line above took effect.
        if (::getppid() != parent) {
            ::_exit(127);
        }
    });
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
inline void startChildProcess(QProcess& process, QIODevice::OpenMode mode)
{
    startChildProcess(process, process.program(), process.arguments(), mode);
}

} // namespace vandrel::platform
