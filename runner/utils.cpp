/*
 * Windows runner helpers: attaching a new console and pointing the C, C++ and engine output
 * streams at it, reading the process command line as UTF-8 strings, and converting UTF-16 text to
 * UTF-8 in two passes, one to measure and one to fill.
 */
#include "utils.h"

#include "platform/engine/engine.h"
#include "platform/win32/windows_api.h"

#include <cstdio>
#include <iostream>

void OpenDebugConsole()
{
    // AllocConsole fails when the process already has a console, and then no stream is redirected.
    if (!AllocConsole()) {
        return;
    }
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0) {
        _dup2(_fileno(stdout), 1);
    }
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0) {
        _dup2(_fileno(stdout), 2);
    }
    // Resyncing after the freopen calls makes the C++ streams write through the reopened C
    // streams.
    std::ios::sync_with_stdio();
    vandrel::engine::ResyncOutputStreams();
}

std::vector<std::string> CollectArguments()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) {
        return {};
    }
    std::vector<std::string> result;
    // The first one is the program's path.
    for (int i = 1; i < count; ++i) {
        result.push_back(WideToUtf8(arguments[i]));
    }
    LocalFree(arguments);
    return result;
}

std::string WideToUtf8(const wchar_t* utf16)
{
    if (utf16 == nullptr) {
        return {};
    }
    // With a length of -1 the count includes the terminating NUL, so L"abc" yields 4.
    const int withTerminator
        = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1, nullptr, 0, nullptr, nullptr);
    // 0 means a conversion failure, such as an unpaired surrogate rejected under
    // WC_ERR_INVALID_CHARS; 1 is the empty text, which needs only the NUL.
    if (withTerminator <= 1) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(withTerminator), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1, utf8.data(), withTerminator, nullptr, nullptr)
        == 0) {
        return {};
    }
    // Drops the NUL the second pass wrote, so "abc" ends with size 3.
    utf8.resize(static_cast<std::size_t>(withTerminator) - 1);
    return utf8;
}
