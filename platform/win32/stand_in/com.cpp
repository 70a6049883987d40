// COM initialisation and the registry form of GUIDs.

#include "platform/win32/stand_in/win32_functions.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

namespace {

// Per-thread count of CoInitializeEx calls not yet balanced by CoUninitialize.
thread_local int t_comInitialised = 0;

// Value of one hexadecimal digit in either case; -1 for anything else, the terminating zero
// included.
int hexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

// Reads exactly `digits` hex digits and moves p past them. On a non-digit it fails with p left on
// that character.
bool readHex(const wchar_t*& p, int digits, std::uint64_t& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const int v = hexValue(*p);
        if (v < 0) {
            return false;
        }
        value = value * 16 + static_cast<std::uint64_t>(v);
        ++p;
    }
    return true;
}

// Steps past c only when c is the next character.
bool expect(const wchar_t*& p, wchar_t c)
{
    if (*p != c) {
        return false;
    }
    ++p;
    return true;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", hexadecimal in either case, nothing after it.
bool parseGuid(const wchar_t* text, GUID& guid)
{
    if (text == nullptr) {
        return false;
    }
    const wchar_t* p = text;
    std::uint64_t value = 0;
    if (!expect(p, L'{') || !readHex(p, 8, value)) {
        return false;
    }
    guid.Data1 = static_cast<std::uint32_t>(value);
    if (!expect(p, L'-') || !readHex(p, 4, value)) {
        return false;
    }
    guid.Data2 = static_cast<std::uint16_t>(value);
    if (!expect(p, L'-') || !readHex(p, 4, value)) {
        return false;
    }
    guid.Data3 = static_cast<std::uint16_t>(value);
    if (!expect(p, L'-')) {
        return false;
    }
    // The last two groups are read as eight single bytes, with the dash expected before the third.
    // For example, "-0102-030405060708}" gives Data4 bytes 01 through 08.
    for (int i = 0; i < 8; ++i) {
        if (i == 2 && !expect(p, L'-')) {
            return false;
        }
        if (!readHex(p, 2, value)) {
            return false;
        }
        guid.Data4[i] = static_cast<std::uint8_t>(value);
    }
    // Anything after the closing brace fails the parse.
    return expect(p, L'}') && *p == L'\0';
}

} // namespace

extern "C" {

HRESULT CoInitializeEx(LPVOID, DWORD)
{
    // Only the first call on a thread gives S_OK. Later calls give S_FALSE, but each still raises
    // the count.
    return t_comInitialised++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    // Extra calls leave the count at zero rather than negative.
    if (t_comInitialised > 0) {
        --t_comInitialised;
    }
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text)
{
    if (text == nullptr) {
        return E_INVALIDARG;
    }
    constexpr std::size_t length = 39;
    // Allocated with malloc so that CoTaskMemFree, which calls free, can release it.
    auto* buffer = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
    if (buffer == nullptr) {
        *text = nullptr;
        return E_OUTOFMEMORY;
    }
    // Upper-case digits, with Data4's first two bytes forming the fourth group.
    std::swprintf(buffer, length + 1, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
        static_cast<unsigned>(clsid.Data1), static_cast<unsigned>(clsid.Data2), static_cast<unsigned>(clsid.Data3),
        clsid.Data4[0], clsid.Data4[1], clsid.Data4[2], clsid.Data4[3], clsid.Data4[4], clsid.Data4[5], clsid.Data4[6],
        clsid.Data4[7]);
    *text = buffer;
    return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid)
{
    if (clsid == nullptr) {
        return E_INVALIDARG;
    }
    GUID parsed {};
    // Text that is null or not exactly the braced form leaves *clsid untouched.
    if (!parseGuid(text, parsed)) {
        return CO_E_CLASSSTRING;
    }
    *clsid = parsed;
    return S_OK;
}

HRESULT IIDFromString(LPCOLESTR text, LPIID iid)
{
    if (iid == nullptr) {
        return E_INVALIDARG;
    }
    GUID parsed {};
    if (!parseGuid(text, parsed)) {
        // Unlike CLSIDFromString, text that cannot be parsed gives E_INVALIDARG rather than
        // CO_E_CLASSSTRING.
        return E_INVALIDARG;
    }
    *iid = parsed;
    return S_OK;
}

void CoTaskMemFree(LPVOID memory)
{
    std::free(memory);
}

} // extern "C"
