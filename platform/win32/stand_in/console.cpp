// Consoles: a Windows program's console is the terminal here.

#include "platform/win32/stand_in/win32_functions.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Set once by a successful AllocConsole and never cleared; a second AllocConsole then fails, and
// freopen_s accepts "CONOUT$" only after it is set.
bool g_consoleAllocated = false;

} // namespace

extern "C" {

// Succeeds only for ATTACH_PARENT_PROCESS while standard output or standard error is a terminal.
// Nothing is opened or recorded, so freopen_s still refuses "CONOUT$" until AllocConsole has run.
BOOL AttachConsole(DWORD processId)
{
    // Only the parent's console can be attached: the terminal the program's output already goes to.
    if (processId != ATTACH_PARENT_PROCESS || !(isatty(STDOUT_FILENO) || isatty(STDERR_FILENO))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL AllocConsole()
{
    if (g_consoleAllocated) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Opening the controlling terminal only proves that one exists; the descriptor is closed at
    // once, and freopen_s later opens the terminal again by path.
    const int terminal = open("/dev/tty", O_WRONLY | O_CLOEXEC);
    if (terminal < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    close(terminal);
    g_consoleAllocated = true;
    return TRUE;
}

BOOL IsDebuggerPresent()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind at position 0 matches only at the start of a line. substr(10) skips the ten
        // characters of "TracerPid:", stol skips the blanks after them, and a non-zero tracer id
        // means a debugger.
        if (line.rfind("TracerPid:", 0) == 0) {
            return std::stol(line.substr(10)) != 0 ? TRUE : FALSE;
        }
    }
    return FALSE;
}

errno_t freopen_s(FILE** result, const char* fileName, const char* mode, FILE* stream)
{
    if (result == nullptr || fileName == nullptr || mode == nullptr || stream == nullptr) {
        return EINVAL;
    }
    const char* path = fileName;
    // Only "CONOUT$" is mapped to the terminal; any other name goes to freopen unchanged, and a
    // freopen failure returns its errno.
    if (std::strcmp(fileName, "CONOUT$") == 0) {
        if (!g_consoleAllocated) {
            *result = nullptr;
            return EBADF;
        }
        path = "/dev/tty";
    }
    *result = std::freopen(path, mode, stream);
    return *result != nullptr ? 0 : errno;
}

int _dup2(int from, int to)
{
    // Returns 0 on success rather than the new descriptor.
    return dup2(from, to) < 0 ? -1 : 0;
}

int _fileno(FILE* stream)
{
    return fileno(stream);
}

} // extern "C"
