// Version checks against an emulated Windows version.

#include "platform/win32/stand_in/win32_functions.h"

#include <QByteArray>
#include <QList>

namespace {

// The version VerifyVersionInfoW compares against; the defaults stand when VANDREL_WINDOWS_VERSION
// is unset or unreadable.
struct EmulatedVersion {
    DWORD major = 10;
    DWORD minor = 0;
    WORD servicePack = 0;
};

// Parses "major.minor.servicepack" with the later parts optional, so "6.1" gives 6.1.0. If any
// part fails to parse, such as "6.x", the whole result falls back to the defaults rather than
// keeping the parts read so far.
EmulatedVersion emulatedVersion()
{
    EmulatedVersion version;
    const QByteArray text = qgetenv("VANDREL_WINDOWS_VERSION");
    if (text.isEmpty()) {
        return version;
    }
    const auto parts = text.split('.');
    bool ok = true;
    if (!parts.isEmpty()) {
        version.major = parts[0].toUInt(&ok);
    }
    if (ok && parts.size() > 1) {
        version.minor = parts[1].toUInt(&ok);
    }
    if (ok && parts.size() > 2) {
        // The service pack is cut to 16 bits to fit wServicePackMajor.
        version.servicePack = static_cast<WORD>(parts[2].toUInt(&ok));
    }
    return ok ? version : EmulatedVersion {};
}

// An unknown or zero condition compares false, so a field left without a condition fails the
// check.
bool compare(ULONGLONG actual, ULONGLONG wanted, BYTE condition)
{
    switch (condition) {
    case VER_EQUAL:
        return actual == wanted;
    case VER_GREATER:
        return actual > wanted;
    case VER_GREATER_EQUAL:
        return actual >= wanted;
    case VER_LESS:
        return actual < wanted;
    case VER_LESS_EQUAL:
        return actual <= wanted;
    default:
        return false;
    }
}

// Reads the three-bit condition slot of one type-mask bit, where VerSetConditionMask stored it.
BYTE conditionOf(DWORDLONG mask, int bit)
{
    return static_cast<BYTE>((mask >> (bit * 3)) & 0x7);
}

} // namespace

extern "C" {

ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition)
{
    // Three bits per field, in the order of the type-mask bits.
    for (int bit = 0; bit < 8; ++bit) {
        // Only the low eight type-mask bits get slots. VER_SERVICEPACKMAJOR, bit 5, with
        // VER_GREATER_EQUAL puts 3 at bits 15 to 17.
        if ((typeMask & (1u << bit)) != 0) {
            conditionMask &= ~(ULONGLONG(0x7) << (bit * 3));
            conditionMask |= ULONGLONG(condition & 0x7) << (bit * 3);
        }
    }
    return conditionMask;
}

BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* info, DWORD typeMask, DWORDLONG conditionMask)
{
    // A null info or an empty type mask fails with ERROR_INVALID_PARAMETER before any comparison.
    if (info == nullptr || typeMask == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto actual = emulatedVersion();
    // Major, minor and service pack are compared as one number, most significant first.
    const bool hasMajor = (typeMask & VER_MAJORVERSION) != 0;
    const bool hasMinor = (typeMask & VER_MINORVERSION) != 0;
    const bool hasServicePack = (typeMask & VER_SERVICEPACKMAJOR) != 0;
    bool result = true;
    // Type-mask bits other than these three, such as VER_BUILDNUMBER, are not checked and leave
    // the result true.
    if (hasMajor || hasMinor || hasServicePack) {
        ULONGLONG actualValue = 0;
        ULONGLONG wantedValue = 0;
        BYTE condition = 0;
        if (hasMajor) {
            actualValue = actual.major;
            wantedValue = info->dwMajorVersion;
            condition = conditionOf(conditionMask, 1);
        }
        if (hasMinor) {
            // Each field takes 16 bits. The emulated 10.0.0 against a wanted 6.1.0 compares 10<<32
            // with (6<<32)+(1<<16), so VER_GREATER_EQUAL holds.
            actualValue = actualValue * 0x10000 + actual.minor;
            wantedValue = wantedValue * 0x10000 + info->dwMinorVersion;
            // The most significant included field's condition wins; a lower field's slot is read
            // only while that one is still zero.
            condition = condition != 0 ? condition : conditionOf(conditionMask, 0);
        }
        if (hasServicePack) {
            actualValue = actualValue * 0x10000 + actual.servicePack;
            wantedValue = wantedValue * 0x10000 + info->wServicePackMajor;
            condition = condition != 0 ? condition : conditionOf(conditionMask, 5);
        }
        result = compare(actualValue, wantedValue, condition);
    }
    if (!result) {
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    return TRUE;
}

} // extern "C"
