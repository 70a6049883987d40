#pragma once

// The Windows API as the runner and the native plug-ins see it. A Windows build uses the system's
// own headers; every other build uses this project's stand-in, which implements the same calls on
// Qt and POSIX so that the same sources build and run on both.

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <dwmapi.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>
#include <versionhelpers.h>

#include <cstdio>
#else
#include "platform/win32/stand_in/win32_functions.h"
#include "platform/win32/stand_in/win32_types.h"
#endif
