#pragma once

#include <string>
#include <vector>

// Opens a console of the program's own and sends the standard streams to it.
void OpenDebugConsole();

// The command-line arguments without the program path, as UTF-8.
std::vector<std::string> CollectArguments();

// The UTF-8 form of a UTF-16 text, without a terminating NUL; empty for a null text or one that is
// not valid UTF-16.
std::string WideToUtf8(const wchar_t* utf16);
