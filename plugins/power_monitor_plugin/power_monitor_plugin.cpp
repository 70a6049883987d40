/*
 * Forwards power-setting notifications from the top-level window's message procedure to the
 * application's event stream. RegisterWithRegistrar sets up a "power_monitor" method channel that
 * answers every call as not implemented, and a "power_monitor/power_setting_event" stream whose
 * listen and cancel handlers fill and clear the process-wide sink. The plug-in holds a reference
 * to that same sink. HandleWindowProc turns each PBT_POWERSETTINGCHANGE for one of three watched
 * settings into a map of the setting's GUID text and its first 32-bit status value. It never
 * consumes a message, so the window still handles each one.
 */
#include "power_monitor_plugin.h"

#include "platform/engine/method_channel.h"

#include <cstring>
#include <string>

namespace power_monitor_plugin {

namespace {

using vandrel::engine::EncodableMap;
using vandrel::engine::EncodableValue;
using vandrel::engine::EventSink;

constexpr GUID kConsoleDisplayState
    = { 0x6fe69556, 0x704a, 0x47a0, { 0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47 } };
constexpr GUID kSessionDisplayStatus
    = { 0x2b84c20e, 0xad23, 0x4ddf, { 0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5 } };
constexpr GUID kSessionUserPresence
    = { 0x3c0f4548, 0xc03f, 0x4c4d, { 0xb9, 0xf2, 0x23, 0x7e, 0xde, 0x68, 0x63, 0x76 } };

// The one sink of the event channel, for the whole process: filled while the application listens.
std::unique_ptr<EventSink> g_eventSink;

// True only for the three settings above; notifications for any other setting are dropped.
bool IsWatched(const GUID& setting)
{
    return IsEqualGUID(setting, kConsoleDisplayState) || IsEqualGUID(setting, kSessionDisplayStatus)
        || IsEqualGUID(setting, kSessionUserPresence);
}

// UTF-8 of a UTF-16 text, without the terminating NUL; empty when the text is invalid.
std::string Utf8FromWide(const wchar_t* text)
{
    if (text == nullptr) {
        return {};
    }
    // The first call has no buffer and asks for the size in bytes, counting the NUL because the
    // input length is -1. A result of 0 means failure and 1 means only the NUL, so both give
    // empty. For example, L"ab" gives 3, the buffer receives "ab\0", and the resize keeps 2 bytes.
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, utf8.data(), length, nullptr, nullptr) == 0) {
        return {};
    }
    utf8.resize(static_cast<std::size_t>(length) - 1);
    return utf8;
}

} // namespace

void PowerMonitorPlugin::RegisterWithRegistrar(vandrel::engine::PluginRegistrar* registrar)
{
    auto methodChannel = std::make_unique<vandrel::engine::MethodChannel>(registrar->Messenger(), "power_monitor");
    // The plug-in is given a reference to g_eventSink, so it sees the sink as the stream handlers
    // below replace or clear it.
    auto plugin = std::make_unique<PowerMonitorPlugin>(registrar, g_eventSink);
    methodChannel->SetMethodCallHandler(
        [](const vandrel::engine::MethodCall&, std::unique_ptr<vandrel::engine::MethodResult> result) {
            result->NotImplemented();
        });

    vandrel::engine::EventChannel eventChannel(registrar->Messenger(), "power_monitor/power_setting_event");
    eventChannel.SetStreamHandler(std::make_unique<vandrel::engine::StreamHandlerFunctions>(
        [](const EncodableValue&,
            std::unique_ptr<EventSink> events) -> std::unique_ptr<vandrel::engine::StreamHandlerError> {
            // A new listen replaces any earlier sink.
            g_eventSink = std::move(events);
            return nullptr;
        },
        [](const EncodableValue&) -> std::unique_ptr<vandrel::engine::StreamHandlerError> {
            g_eventSink.reset();
            return nullptr;
        }));

    registrar->AddPlugin(std::move(plugin));
}

PowerMonitorPlugin::PowerMonitorPlugin(
    vandrel::engine::PluginRegistrar* registrar, std::unique_ptr<EventSink>& eventSink)
    : m_registrar(registrar)
    , m_eventSink(eventSink)
{
    // The id is kept so the destructor can remove this delegate, which captures this and must not
    // run after the plug-in is gone.
    m_windowProcId = m_registrar->RegisterTopLevelWindowProcDelegate(
        [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
            return HandleWindowProc(window, message, wParam, lParam);
        });
}

PowerMonitorPlugin::~PowerMonitorPlugin()
{
    m_registrar->UnregisterTopLevelWindowProcDelegate(m_windowProcId);
}

std::optional<LRESULT> PowerMonitorPlugin::HandleWindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a listener nothing is sent, and an lParam of 0 leaves no setting to read.
    if (!m_eventSink || message != WM_POWERBROADCAST || wParam != PBT_POWERSETTINGCHANGE || lParam == 0) {
        return std::nullopt;
    }
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
    // The status is the first 32-bit value of the data; a shorter notification carries none.
    if (!IsWatched(setting->PowerSetting) || setting->DataLength < sizeof(DWORD)) {
        return std::nullopt;
    }
    LPOLESTR text = nullptr;
    std::string guid;
    // COM allocates the GUID's text; it is freed here whether or not the UTF-8 conversion
    // succeeds.
    if (SUCCEEDED(StringFromCLSID(setting->PowerSetting, &text))) {
        guid = Utf8FromWide(text);
        CoTaskMemFree(text);
    }
    // If formatting or conversion failed there is no key to send, so the event is dropped.
    if (guid.empty()) {
        return std::nullopt;
    }
    DWORD status = 0;
    // Copying the bytes means Data need not be aligned for a DWORD read.
    std::memcpy(&status, setting->Data, sizeof(status));
    // The cast makes a status above 0x7FFFFFFF arrive negative, for example 0xFFFFFFFF as -1.
    EncodableMap event {
        { EncodableValue("guid"), EncodableValue(guid) },
        { EncodableValue("status"), EncodableValue(static_cast<std::int32_t>(status)) },
    };
    m_eventSink->Success(EncodableValue(std::move(event)));
    // This is also nullopt, so the message goes on to the window's own handling.
    return std::nullopt;
}

} // namespace power_monitor_plugin
