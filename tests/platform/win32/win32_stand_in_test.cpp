// The Windows API stand-in: the calls mean what they mean on Windows.

#include "platform/win32/qt_bridge.h"
#include "platform/win32/windows_api.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/statvfs.h>
#include <vector>

namespace {

// StringFromCLSID formats the GUID into a COM-allocated buffer. The text is copied into a
// std::wstring before CoTaskMemFree releases that buffer, and a null result gives an empty string.
std::wstring guidText(const GUID& guid)
{
    LPOLESTR text = nullptr;
    EXPECT_EQ(StringFromCLSID(guid, &text), S_OK);
    std::wstring result = text != nullptr ? text : L"";
    CoTaskMemFree(text);
    return result;
}

TEST(Guids, TextFormIsTheRegistryFormAndParsesBack)
{
    const GUID sessionDisplay { 0x2b84c20e, 0xad23, 0x4ddf, { 0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5 } };
    // The text form is upper-case hex in braces, with hyphens between the groups.
    EXPECT_EQ(guidText(sessionDisplay), L"{2B84C20E-AD23-4DDF-93DB-05FFBD7EFCA5}");

    GUID parsed {};
    // Parsing accepts the lower-case spelling of the same text and gives back an equal GUID.
    ASSERT_EQ(CLSIDFromString(L"{2b84c20e-ad23-4ddf-93db-05ffbd7efca5}", &parsed), S_OK);
    EXPECT_TRUE(parsed == sessionDisplay);
}

TEST(Guids, MalformedTextIsRefused)
{
    // Each text must be refused: it is empty, lacks braces, has a last group one digit short,
    // misses a hyphen, has trailing characters, or has a non-hex letter.
    for (const wchar_t* text : { L"", L"2B84C20E-AD23-4DDF-93DB-05FFBD7EFCA5", L"{2B84C20E-AD23-4DDF-93DB-05FFBD7EFCA}",
             L"{2B84C20E-AD23-4DDF-93DB05FFBD7EFCA5}", L"{2B84C20E-AD23-4DDF-93DB-05FFBD7EFCA5}x",
             L"{2B84C20G-AD23-4DDF-93DB-05FFBD7EFCA5}" }) {
        GUID parsed {};
        EXPECT_EQ(CLSIDFromString(text, &parsed), CO_E_CLASSSTRING) << QString::fromWCharArray(text).toStdString();
    }
}

TEST(Text, WideToUtf8FollowsWindowsRules)
{
    const wchar_t* text = L"Grüße 日本";
    // A null output buffer with size 0 only measures the conversion and returns the bytes it
    // needs.
    const int needed = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    // The terminating NUL is counted when the length is -1.
    ASSERT_EQ(needed, static_cast<int>(std::strlen("Grüße 日本")) + 1);
    // The string is sized to the full count, NUL included, so the second call must fill exactly
    // needed bytes.
    std::string out(static_cast<std::size_t>(needed), '\0');
    ASSERT_EQ(
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out.data(), needed, nullptr, nullptr), needed);
    EXPECT_STREQ(out.c_str(), "Grüße 日本");
    // Too small a buffer fails instead of cutting the text.
    char small[4];
    // Four bytes cannot hold the converted text, so the call returns 0 and sets
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, small, 4, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    // 0xD800 is a high surrogate with no low surrogate after it. With WC_ERR_INVALID_CHARS the
    // conversion fails instead of substituting a character.
    const wchar_t lone[] = { L'a', static_cast<wchar_t>(0xD800), L'\0' };
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(Text, CommandLineSplitsAsWindowsDoes)
{
    struct Case {
        const wchar_t* line;
        std::vector<std::wstring> arguments;
    };
    // Quotes group words and are dropped, and runs of spaces between arguments collapse.
    // Backslashes are literal unless a quote follows them. Before a quote, each pair of
    // backslashes becomes one, and an odd last backslash makes the quote literal. For example,
    // "c\\" gives c\, and "" gives an empty argument.
    const Case cases[] = {
        { L"prog a b", { L"prog", L"a", L"b" } },
        { L"\"C:\\Program Files\\prog.exe\" x", { L"C:\\Program Files\\prog.exe", L"x" } },
        { L"prog \"two words\"  tail", { L"prog", L"two words", L"tail" } },
        { L"prog a\\\\b \\\"q\\\" \"c\\\\\"", { L"prog", L"a\\\\b", L"\"q\"", L"c\\" } },
        { L"prog \"\"", { L"prog", L"" } },
        { L"prog Grüße", { L"prog", L"Grüße" } },
    };
    for (const auto& c : cases) {
        int count = 0;
        LPWSTR* arguments = CommandLineToArgvW(c.line, &count);
        ASSERT_NE(arguments, nullptr);
        std::vector<std::wstring> actual(arguments, arguments + count);
        // The strings are copied into actual before LocalFree releases the array
        // CommandLineToArgvW returned.
        LocalFree(arguments);
        EXPECT_EQ(actual, c.arguments) << QString::fromWCharArray(c.line).toStdString();
    }
}

TEST(Versions, ChecksAnswerTheEmulatedVersion)
{
    struct Case {
        const char* emulated;
        bool win10;
        bool win8;
        bool win7;
    };
    // The version comes from VANDREL_WINDOWS_VERSION, and a check passes when the emulated
    // major.minor is at or above the asked one. For example, 6.1 passes the 6.1 check but fails
    // 6.2 because its minor 1 is below 2. 6.0.2 fails all three checks because its minor 0 is
    // below 1.
    const Case cases[] = {
        { "", true, true, true }, // 10.0 by default
        { "10.0", true, true, true },
        { "6.3", false, true, true }, // 8.1
        { "6.2", false, true, true },
        { "6.1", false, false, true },
        { "6.0.2", false, false, false },
        { "5.1", false, false, false },
    };
    for (const auto& c : cases) {
        qputenv("VANDREL_WINDOWS_VERSION", c.emulated);
        EXPECT_EQ(IsWindowsVersionOrGreater(10, 0, 0), c.win10) << c.emulated;
        EXPECT_EQ(IsWindowsVersionOrGreater(6, 2, 0), c.win8) << c.emulated;
        EXPECT_EQ(IsWindowsVersionOrGreater(6, 1, 0), c.win7) << c.emulated;
    }
    // The variable is unset so the emulated version does not carry over into later tests in the
    // same process.
    qunsetenv("VANDREL_WINDOWS_VERSION");
}

TEST(Registry, ValuesComeFromTheRegFile)
{
    QTemporaryDir dir;
    const auto path = dir.filePath("registry.reg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A registry export with one key holding a DWORD value and a string value. The environment
    // variable set below points the registry calls at this file.
    file.write("Windows Registry Editor Version 5.00\n\n"
               "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize]\n"
               "\"AppsUseLightTheme\"=dword:00000000\n"
               "\"Name\"=\"Dark\"\n");
    file.close();
    qputenv("VANDREL_REGISTRY_FILE", path.toUtf8());
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

    // value starts at 7, so reading 0 shows that the call wrote it.
    DWORD value = 7;
    DWORD size = sizeof(value);
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size),
        ERROR_SUCCESS);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key, L"Missing", RRF_RT_REG_DWORD, nullptr, &value, &size),
        ERROR_FILE_NOT_FOUND);
    // A value of another type than asked for is not read.
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key, L"Name", RRF_RT_REG_DWORD, nullptr, &value, &size),
        ERROR_UNSUPPORTED_TYPE);
    qunsetenv("VANDREL_REGISTRY_FILE");
}

TEST(Disk, FreeSpaceComesFromTheVolume)
{
    QTemporaryDir dir;
    struct statvfs volume { };
    ASSERT_EQ(statvfs(QFile::encodeName(dir.path()).constData(), &volume), 0);
    ULARGE_INTEGER available {};
    ULARGE_INTEGER total {};
    ULARGE_INTEGER free {};
    const auto path = dir.path().toStdWString();
    ASSERT_TRUE(GetDiskFreeSpaceExW(path.c_str(), &available, &total, &free));
    // The total must equal the block count times the fragment size that statvfs reports. The bytes
    // available to the caller can never exceed the free bytes.
    EXPECT_EQ(total.QuadPart, static_cast<ULONGLONG>(volume.f_blocks) * volume.f_frsize);
    EXPECT_LE(available.QuadPart, free.QuadPart);

    ULARGE_INTEGER untouched {};
    // 42 marks the output as untouched: a failing call must leave it alone and must accept null
    // total and free pointers.
    untouched.QuadPart = 42;
    EXPECT_FALSE(GetDiskFreeSpaceExW(L"/no/such/volume/here", &untouched, nullptr, nullptr));
    EXPECT_EQ(untouched.QuadPart, 42u);
}

// One entry per message the window procedure receives, in arrival order. The procedure is a plain
// function with no context, so it records into globals.
struct Recorded {
    UINT message;
    WPARAM wParam;
};
std::vector<Recorded> g_messages;
LPVOID g_createParam = nullptr;

// Records each message and keeps the creation parameter seen on WM_NCCREATE. On WM_DESTROY it
// posts a quit with code 5 so the test's message loop ends. All messages then go to the default
// procedure.
LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_messages.push_back({ message, wParam });
    if (message == WM_NCCREATE) {
        g_createParam = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(5);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool received(UINT message)
{
    for (const auto& m : g_messages) {
        if (m.message == message) {
            return true;
        }
    }
    return false;
}

TEST(Windows, CreationClosingAndTheMessageLoop)
{
    WNDCLASSW windowClass {};
    windowClass.lpszClassName = L"STAND_IN_TEST";
    windowClass.lpfnWndProc = recordingProcedure;
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    // Registering the same class a second time fails with ERROR_CLASS_ALREADY_EXISTS.
    EXPECT_EQ(RegisterClassW(&windowClass), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    int marker = 0;
    // The class is named in lower case here and unregistered in upper case, so class names must
    // match regardless of case. The marker's address travels as the creation parameter.
    HWND window = CreateWindowExW(0, L"stand_in_test", L"Test", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr,
        GetModuleHandleW(nullptr), &marker);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(g_createParam, &marker);
    ASSERT_GE(g_messages.size(), 2u);
    // WM_NCCREATE and then WM_CREATE are sent during creation, before CreateWindowExW returns.
    EXPECT_EQ(g_messages[0].message, static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(g_messages[1].message, static_cast<UINT>(WM_CREATE));
    EXPECT_FALSE(IsWindowVisible(window));

    // ShowWindow returns the earlier visibility: false the first time and true once the window is
    // shown.
    EXPECT_FALSE(ShowWindow(window, SW_SHOWNORMAL));
    EXPECT_TRUE(ShowWindow(window, SW_SHOWNORMAL));
    EXPECT_TRUE(received(WM_SIZE));

    // Closing the widget is the window procedure's WM_CLOSE, whose default destroys the window.
    QTimer::singleShot(0, [window] { vandrel::win32::widgetForHandle(window)->close(); });
    MSG message {};
    // GetMessageW returns 0 on WM_QUIT, which ends the loop with the quit message and its code
    // left in message.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 5u);
    EXPECT_TRUE(received(WM_CLOSE));
    EXPECT_TRUE(received(WM_DESTROY));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(UnregisterClassW(L"STAND_IN_TEST", nullptr));
}

// The runner hands the keyboard to the application's view whenever its window is activated or
// deactivated. The view's controls are its content, not windows: one of them that holds the focus
// keeps it, and the view takes the focus only when none does.
TEST(Windows, SetFocusOnAViewLeavesTheFocusWithTheControlInsideIt)
{
    struct Case {
        const char* name;
        // Which widget holds the window's focus before the call, and which holds it after.
        const char* before;
        const char* after;
    };
    // "beside" is a sibling of the view, so focus held there moves to the view. "inside" is the
    // view's child, so it keeps the focus.
    const Case cases[] = {
        { "a control inside the view", "inside", "inside" },
        { "nothing", nullptr, "view" },
        { "a control beside the view", "beside", "view" },
        { "the view itself", "view", "view" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* view = new QWidget(&window);
        view->setObjectName(QStringLiteral("view"));
        auto* inside = new QWidget(view);
        inside->setObjectName(QStringLiteral("inside"));
        auto* beside = new QWidget(&window);
        beside->setObjectName(QStringLiteral("beside"));
        for (auto* widget : { view, inside, beside }) {
            widget->setFocusPolicy(Qt::StrongFocus);
        }
        if (c.before != nullptr) {
            window.findChild<QWidget*>(QString::fromLatin1(c.before))->setFocus();
        }
        SetFocus(vandrel::win32::handleForWidget(view, WS_CHILD | WS_VISIBLE));
        ASSERT_NE(window.focusWidget(), nullptr);
        EXPECT_EQ(window.focusWidget()->objectName(), QString::fromLatin1(c.after));
    }
}

TEST(Windows, AnApplicationQuitEndsTheLoopWithItsCode)
{
    // The exit is queued so it happens while GetMessageW waits. It reaches the loop as a quit,
    // giving FALSE with code 3 in wParam.
    QTimer::singleShot(0, [] { QCoreApplication::exit(3); });
    MSG message {};
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.wParam, 3u);
}

TEST(PowerNotifications, NeedALiveWindow)
{
    const GUID setting { 0x2b84c20e, 0xad23, 0x4ddf, { 0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5 } };
    // A null window cannot be registered for notifications, and unregistering a null handle fails.
    EXPECT_EQ(RegisterPowerSettingNotification(nullptr, &setting, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
    EXPECT_FALSE(UnregisterPowerSettingNotification(nullptr));
}

} // namespace
