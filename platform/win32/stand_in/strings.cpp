// Text conversions and the command line, with Windows' rules for quoting and splitting.

#include "platform/win32/stand_in/win32_functions.h"
#include "platform/win32/stand_in/window_table.h"

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Unicode scalar values of a wide text in the platform's wchar_t width; false on an unpaired
// surrogate or a value outside Unicode.
bool decodeWide(const wchar_t* text, std::size_t length, std::u32string& out)
{
    // out is cleared first, so after a failure it holds only the scalars decoded before the bad
    // unit.
    out.clear();
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        // With a two-byte wchar_t, a high surrogate followed by a low one is combined: 0xD83D then
        // 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A four-byte wchar_t holds the
        // scalar directly, so any surrogate found there fails.
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length) {
                const char32_t low = static_cast<char32_t>(text[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    out.push_back(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                    ++i;
                    continue;
                }
            }
        }
        // A lone surrogate (including a high one as the last unit) or a value above 0x10FFFF makes
        // the whole decode fail.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            return false;
        }
        out.push_back(c);
    }
    return true;
}

// Writes one to four bytes depending on the range. For example, 0xE9 becomes 0xC3 0xA9, and 0x20AC
// becomes 0xE2 0x82 0xAC.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Quotes one argument so that CommandLineToArgvW gives it back unchanged.
std::wstring quoteArgument(const std::wstring& argument)
{
    // Text without blanks, tabs, newlines, vertical tabs or quotes is returned bare. An empty
    // argument is quoted as two quotes, so it is not lost when the line is split.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        // Backslashes are counted rather than copied because their meaning depends on what
        // follows. Before a quote they are doubled and one more escapes the quote, so a\"b becomes
        // "a\\\"b"; elsewhere they are kept as they are.
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

std::wstring& commandLine()
{
    // The line is built once, on the first call, from Qt's arguments. If that call comes before
    // the application exists, the line is built empty and stays empty, because the static is never
    // rebuilt.
    static std::wstring line = [] {
        std::wstring result;
        const auto arguments = QCoreApplication::instance() != nullptr ? QCoreApplication::arguments() : QStringList();
        for (const auto& argument : arguments) {
            if (!result.empty()) {
                result.push_back(L' ');
            }
            result += quoteArgument(argument.toStdWString());
        }
        return result;
    }();
    return line;
}

} // namespace

extern "C" {

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH wide, int wideLength, LPSTR multiByte, int multiByteSize,
    LPCCH, LPBOOL usedDefaultChar)
{
    // Only UTF-8 is accepted. A wideLength of -1 means null-terminated input, and a multiByteSize
    // of 0 asks only for the needed size.
    if (codePage != CP_UTF8 || wide == nullptr || wideLength == 0 || multiByteSize < 0
        || (multiByte == nullptr && multiByteSize != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (usedDefaultChar != nullptr) {
        // Windows refuses this argument for UTF-8.
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminator is counted and converted too, so the result includes the trailing
    // zero byte: L"ab" gives 3.
    const std::size_t length = wideLength < 0 ? std::wcslen(wide) + 1 : static_cast<std::size_t>(wideLength);
    std::u32string scalars;
    if (!decodeWide(wide, length, scalars)) {
        // Invalid input fails only when WC_ERR_INVALID_CHARS is set. Otherwise the text is rebuilt
        // with each unit checked on its own, and any surrogate unit or out-of-range value becomes
        // U+FFFD.
        if ((flags & WC_ERR_INVALID_CHARS) != 0) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        scalars.clear();
        for (std::size_t i = 0; i < length; ++i) {
            const char32_t c = static_cast<char32_t>(wide[i]);
            scalars.push_back((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ? char32_t(0xFFFD) : c);
        }
    }
    std::string utf8;
    for (char32_t c : scalars) {
        appendUtf8(utf8, c);
    }
    if (multiByteSize == 0) {
        return static_cast<int>(utf8.size());
    }
    // If the buffer is too small, nothing is written and the call fails. Nothing beyond the
    // converted input is appended, so the output is terminated only when the input included its
    // terminator.
    if (utf8.size() > static_cast<std::size_t>(multiByteSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(multiByte, utf8.data(), utf8.size());
    return static_cast<int>(utf8.size());
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH multiByte, int multiByteLength, LPWSTR wide, int wideSize)
{
    // Uses the same length and size conventions as WideCharToMultiByte; flags other than
    // MB_ERR_INVALID_CHARS have no effect.
    if (codePage != CP_UTF8 || multiByte == nullptr || multiByteLength == 0 || wideSize < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::size_t length
        = multiByteLength < 0 ? std::strlen(multiByte) + 1 : static_cast<std::size_t>(multiByteLength);
    const QByteArray bytes(multiByte, static_cast<qsizetype>(length));
    const QString text = QString::fromUtf8(bytes);
    // Invalid UTF-8 is detected by a round trip: QString::fromUtf8 replaces bad bytes, so
    // re-encoding no longer matches the input.
    if ((flags & MB_ERR_INVALID_CHARS) != 0 && text.toUtf8() != bytes) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    // toStdWString produces UTF-16 or UTF-32 according to the width of wchar_t, so the returned
    // count is in wchar_t units.
    const std::wstring converted = text.toStdWString();
    if (wideSize == 0) {
        return static_cast<int>(converted.size());
    }
    if (converted.size() > static_cast<std::size_t>(wideSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wmemcpy(wide, converted.data(), converted.size());
    return static_cast<int>(converted.size());
}

LPWSTR GetCommandLineW()
{
    // Returns the cached line's own buffer; the pointer stays valid for the rest of the program's
    // life.
    return commandLine().data();
}

LPWSTR* CommandLineToArgvW(LPCWSTR line, int* argumentCount)
{
    if (argumentCount == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::wstring> arguments;
    // A null line gives a single empty program name and a count of 1.
    const std::wstring text = line != nullptr ? line : L"";
    std::size_t i = 0;
    // The program name ends at the first blank, or at the closing quote; backslashes are literal.
    {
        std::wstring program;
        // A quoted program name runs to the next quote, even across blanks: "C:\My App\x.exe" -a
        // gives C:\My App\x.exe as the first argument.
        if (i < text.size() && text[i] == L'"') {
            ++i;
            while (i < text.size() && text[i] != L'"') {
                program.push_back(text[i++]);
            }
            if (i < text.size()) {
                ++i;
            }
        } else {
            while (i < text.size() && text[i] != L' ' && text[i] != L'\t') {
                program.push_back(text[i++]);
            }
        }
        arguments.push_back(program);
    }
    while (true) {
        // Arguments are separated by runs of blanks and tabs; blanks inside quotes do not end an
        // argument.
        while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) {
            ++i;
        }
        if (i >= text.size()) {
            break;
        }
        std::wstring argument;
        bool quoted = false;
        while (i < text.size() && (quoted || (text[i] != L' ' && text[i] != L'\t'))) {
            std::size_t backslashes = 0;
            while (i < text.size() && text[i] == L'\\') {
                ++backslashes;
                ++i;
            }
            // Backslashes matter only before a quote. An even count 2n gives n backslashes and the
            // quote toggles quoting; an odd count 2n+1 gives n backslashes and a literal quote, so
            // a\\\"b yields a\"b. Inside quotes, a doubled quote yields one quote.
            if (i < text.size() && text[i] == L'"') {
                argument.append(backslashes / 2, L'\\');
                if (backslashes % 2 == 1) {
                    argument.push_back(L'"');
                    ++i;
                } else if (quoted && i + 1 < text.size() && text[i + 1] == L'"') {
                    argument.push_back(L'"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument.append(backslashes, L'\\');
                // The character after the backslashes is copied only if it does not end the
                // argument; a blank there leaves the backslashes in place and ends the argument.
                if (i < text.size() && (quoted || (text[i] != L' ' && text[i] != L'\t'))) {
                    argument.push_back(text[i++]);
                }
            }
        }
        arguments.push_back(argument);
    }

    // One block, as Windows allocates it: the pointer array followed by the texts.
    std::size_t size = sizeof(LPWSTR) * (arguments.size() + 1);
    for (const auto& argument : arguments) {
        size += (argument.size() + 1) * sizeof(wchar_t);
    }
    // The pointers point into the same block, so a single LocalFree frees the array and every
    // text. If allocation fails, the call returns null and argumentCount is left unchanged.
    auto* block = static_cast<unsigned char*>(std::malloc(size));
    if (block == nullptr) {
        return nullptr;
    }
    auto** pointers = reinterpret_cast<LPWSTR*>(block);
    auto* texts = reinterpret_cast<wchar_t*>(block + sizeof(LPWSTR) * (arguments.size() + 1));
    for (std::size_t n = 0; n < arguments.size(); ++n) {
        pointers[n] = texts;
        std::wmemcpy(texts, arguments[n].c_str(), arguments[n].size() + 1);
        texts += arguments[n].size() + 1;
    }
    // The array is also null-terminated, in addition to the returned count.
    pointers[arguments.size()] = nullptr;
    *argumentCount = static_cast<int>(arguments.size());
    return pointers;
}

HLOCAL LocalFree(HLOCAL memory)
{
    // Frees the single block from CommandLineToArgvW; returning null signals success.
    std::free(memory);
    return nullptr;
}

} // extern "C"
