// Window classes and windows on Qt widgets, and the messages that Qt's events stand for.

#include "platform/win32/qt_bridge.h"
#include "platform/win32/stand_in/window_table.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cwctype>

namespace vandrel::win32 {

namespace {

// The error is kept per thread, so one thread's failure never overwrites another's last error.
thread_local DWORD t_lastError = 0;

// Translates the Qt events of one window into the messages its procedure expects.
class MessageTranslator : public QObject {
public:
    // The translator is a QObject child of the widget, so it is deleted with the widget. Only a
    // top-level widget with a native handle follows screen changes, and CreateWindowExW calls
    // winId() before constructing the translator.
    MessageTranslator(HWND window, QWidget* widget)
        : QObject(widget)
        , m_window(window)
    {
        widget->installEventFilter(this);
        if (widget->isWindow()) {
            if (auto* handle = widget->windowHandle()) {
                QObject::connect(handle, &QWindow::screenChanged, this, [this](QScreen*) { dpiChanged(); });
            }
        }
    }

protected:
    // Every event still reaches the widget except Close. Once the record is destroyed or its
    // widget deleted, nothing is delivered.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || !WindowTable::instance().isLive(m_window)) {
            return false;
        }
        switch (event->type()) {
        case QEvent::Resize: {
            // The size goes out in physical pixels: 800 by 600 logical at ratio 1.5 becomes
            // MAKELPARAM(1200, 900).
            const auto size = static_cast<QResizeEvent*>(event)->size() * scaleOf(widget);
            trace(QStringLiteral("WM_SIZE width=%1 height=%2").arg(size.width()).arg(size.height()));
            deliver(m_window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.width(), size.height()));
            return false;
        }
        case QEvent::WindowActivate:
            deliver(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
            return false;
        case QEvent::WindowDeactivate:
            deliver(m_window, WM_ACTIVATE, WA_INACTIVE, 0);
            return false;
        // Ignoring the event and consuming it keeps Qt from closing the widget itself.
        case QEvent::Close:
            // Closing is the window procedure's decision: DefWindowProcW destroys the window.
            event->ignore();
            deliver(m_window, WM_CLOSE, 0, 0);
            return true;
        // Child windows get no WM_FONTCHANGE or WM_DWMCOLORIZATIONCOLORCHANGED; only top-level
        // ones do.
        case QEvent::ApplicationFontChange:
            if (widget->isWindow()) {
                deliver(m_window, WM_FONTCHANGE, 0, 0);
            }
            return false;
        case QEvent::ThemeChange:
            if (widget->isWindow()) {
                deliver(m_window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
            }
            return false;
        default:
            return false;
        }
    }

private:
    // The DPI is the ratio times 96, so 1.25 gives 120 in both words of wParam. The suggested
    // rectangle is the current geometry in physical pixels. It lives on the stack only for the
    // call, so a procedure must copy it.
    void dpiChanged()
    {
        auto* widget = m_window->widget.data();
        if (widget == nullptr || !WindowTable::instance().isLive(m_window)) {
            return;
        }
        const double scale = scaleOf(widget);
        const auto dpi = static_cast<WORD>(qRound(scale * 96));
        const QRect geometry = widget->geometry();
        RECT suggested { static_cast<LONG>(geometry.x() * scale), static_cast<LONG>(geometry.y() * scale),
            static_cast<LONG>((geometry.x() + geometry.width()) * scale),
            static_cast<LONG>((geometry.y() + geometry.height()) * scale) };
        deliver(m_window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    }

    HWND m_window;
};

QRect toLogical(const QWidget* widget, int x, int y, int width, int height)
{
    const double scale = scaleOf(widget);
    return QRect(qRound(x / scale), qRound(y / scale), qRound(width / scale), qRound(height / scale));
}

// Returns false, so BOOL functions can write return failWith(...) to give FALSE.
bool failWith(DWORD error)
{
    t_lastError = error;
    return false;
}

} // namespace

WindowTable& WindowTable::instance()
{
    // Never destroyed: windows may be released by other statics at exit.
    static auto* table = new WindowTable;
    return *table;
}

// Records are never erased here. A destroyed record stays in the table with destroyed set, so it
// is skipped, and the first live record for the widget is returned.
HWND WindowTable::find(const QWidget* widget) const
{
    for (const auto& window : windows) {
        if (!window->destroyed && window->widget == widget) {
            return window.get();
        }
    }
    return nullptr;
}

// A handle is live only if it is one of the table's records, not destroyed, and its widget still
// exists. The QPointer turns null when Qt deletes the widget, so the check also catches a widget
// deleted outside DestroyWindow.
bool WindowTable::isLive(HWND window) const
{
    if (window == nullptr) {
        return false;
    }
    return std::any_of(windows.begin(), windows.end(),
        [window](const auto& w) { return w.get() == window && !w->destroyed && !w->widget.isNull(); });
}

// Top-level means the widget is a window in Qt's sense; child records are left out.
std::vector<HWND> WindowTable::liveTopLevels() const
{
    std::vector<HWND> result;
    for (const auto& window : windows) {
        if (!window->destroyed && window->widget && window->widget->isWindow()) {
            result.push_back(window.get());
        }
    }
    return result;
}

// The table owns the record; the raw pointer returned is the HWND callers hold.
HWND WindowTable::add(std::unique_ptr<HWND__> window)
{
    windows.push_back(std::move(window));
    return windows.back().get();
}

// Class names match without regard to case, one wide character at a time through towlower, so
// "MyClass" and "MYCLASS" are one key.
std::wstring lowerCase(const std::wstring& text)
{
    std::wstring result = text;
    std::transform(result.begin(), result.end(), result.begin(),
        [](wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); });
    return result;
}

QString toQString(LPCWSTR text)
{
    return text == nullptr ? QString() : QString::fromWCharArray(text);
}

std::wstring toWide(const QString& text)
{
    return text.toStdWString();
}

// Falls back to the primary screen when the widget has none, and to 1.0 when there is no screen at
// all.
double scaleOf(const QWidget* widget)
{
    const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

// Destroyed records and records without a procedure answer 0, so messages to them are dropped.
LRESULT deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window == nullptr || window->destroyed || window->procedure == nullptr) {
        return 0;
    }
    return window->procedure(window, message, wParam, lParam);
}

// Gives a handle to a widget that CreateWindowExW did not make, such as the focus widget or a
// parent. The record has no procedure, class name or translator and does not own its widget.
// Repeated calls return the same record.
HWND handleForWidget(QWidget* widget, DWORD style)
{
    if (widget == nullptr) {
        return nullptr;
    }
    auto& table = WindowTable::instance();
    if (auto* existing = table.find(widget)) {
        return existing;
    }
    auto window = std::make_unique<HWND__>();
    window->widget = widget;
    window->style = style;
    return table.add(std::move(window));
}

// Null for any handle that is not live, so callers need not check the table themselves.
QWidget* widgetForHandle(HWND window)
{
    return WindowTable::instance().isLive(window) ? window->widget.data() : nullptr;
}

} // namespace vandrel::win32

using namespace vandrel::win32;

extern "C" {

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}

// Needs a class name and a procedure. A name already registered, in any case, fails with
// ERROR_CLASS_ALREADY_EXISTS. The atom is 0xC000 plus the class count, so the first class gets
// 0xC001.
ATOM RegisterClassW(const WNDCLASSW* windowClass)
{
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) {
        failWith(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& classes = WindowTable::instance().classes;
    const auto key = lowerCase(windowClass->lpszClassName);
    if (classes.count(key) != 0) {
        failWith(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto stored = *windowClass;
    // The name is kept by the table's key; the caller's buffer may not outlive the class.
    stored.lpszClassName = nullptr;
    classes.emplace(key, stored);
    return static_cast<ATOM>(0xC000 + classes.size());
}

// The instance is ignored. Windows already created keep the procedure copied into their own
// record.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    if (className == nullptr) {
        return failWith(ERROR_INVALID_PARAMETER);
    }
    auto& table = WindowTable::instance();
    const auto key = lowerCase(className);
    if (table.classes.erase(key) == 0) {
        return failWith(ERROR_CLASS_DOES_NOT_EXIST);
    }
    return TRUE;
}

// The checks run in order: class name present, class registered, parent live, a QApplication
// running. Each failure sets its own error and returns null. exStyle is ignored.
HWND CreateWindowExW(DWORD, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
    HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    auto& table = WindowTable::instance();
    if (className == nullptr) {
        failWith(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto found = table.classes.find(lowerCase(className));
    if (found == table.classes.end()) {
        failWith(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (parent != nullptr && !table.isLive(parent)) {
        failWith(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (QApplication::instance() == nullptr) {
        failWith(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const bool visible = (style & WS_VISIBLE) != 0;
    trace(QStringLiteral("CreateWindowExW class=%1 title=\"%2\" visible=%3 x=%4 y=%5 width=%6 height=%7")
              .arg(toQString(className), toQString(windowName))
              .arg(visible ? 1 : 0)
              .arg(x)
              .arg(y)
              .arg(width)
              .arg(height));

    // A child window is a Qt child of its parent's widget.
    auto* widget = new QWidget(parent != nullptr ? parent->widget.data() : nullptr);
    // The window manager of the application finds its window by the class name.
    widget->setObjectName(toQString(className));
    widget->setWindowTitle(toQString(windowName));
    // Geometry given in physical pixels is converted with toLogical; when x or width is
    // CW_USEDEFAULT, Qt's own placement and size stand.
    if (x != CW_USEDEFAULT && width != CW_USEDEFAULT) {
        widget->setGeometry(toLogical(widget, x, y, width, height));
    }
    if (parent == nullptr) {
        // A native window exists from creation on, hidden, as on Windows.
        widget->winId();
        watchThemeChanges();
    }

    auto record = std::make_unique<HWND__>();
    record->widget = widget;
    record->className = className;
    record->procedure = found->second.lpfnWndProc;
    record->style = style;
    record->ownsWidget = true;
    // The record enters the table before WM_NCCREATE, so the procedure can already use the handle,
    // for example with SetWindowLongPtrW.
    HWND window = table.add(std::move(record));
    window->eventFilter = new MessageTranslator(window, widget);

    // One CREATESTRUCTW on the stack serves both messages and is valid only during them.
    CREATESTRUCTW create {};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    create.style = static_cast<LONG>(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    // A procedure refuses creation by returning FALSE from WM_NCCREATE or -1 from WM_CREATE; the
    // window is then destroyed and null returned.
    if (deliver(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == FALSE
        || deliver(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    // The widget may already be gone if the procedure destroyed the window while it was being
    // created.
    if (visible && window->widget) {
        window->widget->show();
    }
    return window;
}

BOOL DestroyWindow(HWND window)
{
    auto& table = WindowTable::instance();
    // The destroying flag rejects a second DestroyWindow on the same window while its messages are
    // being sent, for example from its own WM_DESTROY handler.
    if (!table.isLive(window) || window->destroying) {
        return failWith(ERROR_INVALID_WINDOW_HANDLE);
    }
    window->destroying = true;
    trace(QStringLiteral("DestroyWindow class=%1").arg(toQString(window->className.c_str())));
    deliver(window, WM_DESTROY, 0, 0);
    // Children go with their parent, after it has seen WM_DESTROY.
    for (const auto& other : table.windows) {
        // Each descendant, at any depth, gets WM_DESTROY then WM_NCDESTROY in table order and is
        // marked destroyed; its widget is not deleted here.
        if (other.get() != window && !other->destroyed && other->widget && window->widget
            && window->widget->isAncestorOf(other->widget)) {
            deliver(other.get(), WM_DESTROY, 0, 0);
            deliver(other.get(), WM_NCDESTROY, 0, 0);
            other->destroyed = true;
        }
    }
    // The window's own WM_NCDESTROY comes last, after all of its descendants.
    deliver(window, WM_NCDESTROY, 0, 0);
    window->destroyed = true;
    if (window->widget) {
        auto* widget = window->widget.data();
        widget->hide();
        if (window->ownsWidget) {
            delete widget;
        }
    }
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return WindowTable::instance().isLive(window) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    auto* widget = widgetForHandle(window);
    return widget != nullptr && widget->isVisible() ? TRUE : FALSE;
}

// Returns whether the widget was visible before, not whether the call worked. SW_SHOWNORMAL also
// restores a minimised or maximised window; every other command except SW_HIDE just shows it.
BOOL ShowWindow(HWND window, int command)
{
    auto* widget = widgetForHandle(window);
    if (widget == nullptr) {
        // An unknown handle returns FALSE without setting the last error.
        return FALSE;
    }
    const bool wasVisible = widget->isVisible();
    trace(QStringLiteral("ShowWindow command=%1").arg(command));
    if (command == SW_HIDE) {
        widget->hide();
    } else if (command == SW_SHOWNORMAL) {
        widget->showNormal();
    } else {
        widget->show();
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    auto* widget = widgetForHandle(window);
    if (widget == nullptr || rect == nullptr) {
        return failWith(ERROR_INVALID_WINDOW_HANDLE);
    }
    // The client rectangle starts at 0, 0 and has the widget's size in physical pixels: 800 by 600
    // at 1.25 gives right 1000, bottom 750.
    const double scale = scaleOf(widget);
    *rect = RECT { 0, 0, static_cast<LONG>(qRound(widget->width() * scale)),
        static_cast<LONG>(qRound(widget->height() * scale)) };
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    auto* widget = widgetForHandle(window);
    if (widget == nullptr || rect == nullptr) {
        return failWith(ERROR_INVALID_WINDOW_HANDLE);
    }
    const double scale = scaleOf(widget);
    // Measured from the widget's own top-left in global coordinates with its own size, so the
    // window frame is not included.
    const QRect geometry(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    *rect = RECT { static_cast<LONG>(qRound(geometry.x() * scale)), static_cast<LONG>(qRound(geometry.y() * scale)),
        static_cast<LONG>(qRound((geometry.x() + geometry.width()) * scale)),
        static_cast<LONG>(qRound((geometry.y() + geometry.height()) * scale)) };
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    auto* widget = widgetForHandle(window);
    if (widget == nullptr) {
        return failWith(ERROR_INVALID_WINDOW_HANDLE);
    }
    widget->setGeometry(toLogical(widget, x, y, width, height));
    return TRUE;
}

// The insert-after handle is ignored, so z-order never changes. SWP_NOMOVE and SWP_NOSIZE each
// keep one half of the converted rectangle, and a top-level window is activated unless
// SWP_NOACTIVATE is given.
BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags)
{
    auto* widget = widgetForHandle(window);
    if (widget == nullptr) {
        return failWith(ERROR_INVALID_WINDOW_HANDLE);
    }
    const QRect logical = toLogical(widget, x, y, cx, cy);
    if ((flags & SWP_NOMOVE) == 0) {
        widget->move(logical.topLeft());
    }
    if ((flags & SWP_NOSIZE) == 0) {
        widget->resize(logical.size());
    }
    if ((flags & SWP_NOACTIVATE) == 0 && widget->isWindow()) {
        widget->activateWindow();
    }
    return TRUE;
}

HWND SetParent(HWND child, HWND newParent)
{
    auto* widget = widgetForHandle(child);
    if (widget == nullptr || (newParent != nullptr && !IsWindow(newParent))) {
        failWith(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND previous = widget->parentWidget() != nullptr ? handleForWidget(widget->parentWidget()) : nullptr;
    widget->setParent(newParent != nullptr ? newParent->widget.data() : nullptr);
    // Reparenting hides a widget; a window keeps its visibility on Windows.
    if ((child->style & WS_VISIBLE) != 0) {
        widget->show();
    }
    return previous;
}

HWND GetParent(HWND window)
{
    auto* widget = widgetForHandle(window);
    if (widget == nullptr || widget->parentWidget() == nullptr) {
        return nullptr;
    }
    return handleForWidget(widget->parentWidget());
}

HWND SetFocus(HWND window)
{
    // Read before any change, so the handle returned is the one that had focus.
    HWND previous = GetFocus();
    if (auto* widget = widgetForHandle(window)) {
        // The controls inside a window are its content, not windows of their own: the window has the
        // keyboard while one of them holds its focus, and that one keeps it, as the content of a
        // child window keeps its own focus on Windows.
        QWidget* held = widget->window()->focusWidget();
        if (held == nullptr || held == widget || !widget->isAncestorOf(held)) {
            widget->setFocus(Qt::OtherFocusReason);
        }
    }
    return previous;
}

HWND GetFocus()
{
    // Any focused widget gets a handle, with a record created for it if needed.
    auto* focused = QApplication::focusWidget();
    return focused != nullptr ? vandrel::win32::handleForWidget(focused) : nullptr;
}

HWND GetForegroundWindow()
{
    auto* active = QApplication::activeWindow();
    return active != nullptr ? vandrel::win32::handleForWidget(active) : nullptr;
}

// GWLP_USERDATA and GWLP_WNDPROC are the only indexes. Any other index sets
// ERROR_INVALID_PARAMETER, changes nothing and returns 0. A replaced procedure takes effect on the
// next message that deliver sends.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    if (!WindowTable::instance().isLive(window)) {
        failWith(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR previous = 0;
    if (index == GWLP_USERDATA) {
        previous = window->userData;
        window->userData = value;
    } else if (index == GWLP_WNDPROC) {
        previous = reinterpret_cast<LONG_PTR>(window->procedure);
        window->procedure = reinterpret_cast<WNDPROC>(value);
    } else {
        failWith(ERROR_INVALID_PARAMETER);
    }
    return previous;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    // A window that is being destroyed still answers, as on Windows, until WM_NCDESTROY is done.
    const auto& windows = WindowTable::instance().windows;
    // Unlike isLive, this does not require the widget to exist, so a window whose widget Qt has
    // already deleted still answers until it is marked destroyed.
    const bool known = std::any_of(
        windows.begin(), windows.end(), [window](const auto& w) { return w.get() == window && !w->destroyed; });
    if (!known) {
        failWith(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index == GWLP_USERDATA) {
        return window->userData;
    }
    if (index == GWLP_WNDPROC) {
        return reinterpret_cast<LONG_PTR>(window->procedure);
    }
    failWith(ERROR_INVALID_PARAMETER);
    return 0;
}

// WM_NCCREATE returns TRUE so creation proceeds, WM_CLOSE destroys the window, and every other
// message returns 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    default:
        return 0;
    }
}

// Calls the procedure directly and returns its result; nothing is queued.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!WindowTable::instance().isLive(window)) {
        failWith(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return deliver(window, message, wParam, lParam);
}

// Each screen's geometry is scaled to physical pixels by its own ratio, and the squared distance
// from the point to the nearest edge is measured, 0 inside. A screen spanning x 0 to 1919 and a
// point at x 2000 with y inside gives 81 squared, 6561. Ties keep the earlier screen.
HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    const auto screens = QGuiApplication::screens();
    int best = -1;
    qint64 bestDistance = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const double scale = screens[i]->devicePixelRatio();
        const QRect geometry = screens[i]->geometry();
        const QRect physical(qRound(geometry.x() * scale), qRound(geometry.y() * scale),
            qRound(geometry.width() * scale), qRound(geometry.height() * scale));
        const QPoint p(point.x, point.y);
        const qint64 dx = p.x() < physical.left() ? physical.left() - p.x()
            : p.x() > physical.right()            ? p.x() - physical.right()
                                                  : 0;
        const qint64 dy = p.y() < physical.top() ? physical.top() - p.y()
            : p.y() > physical.bottom()          ? p.y() - physical.bottom()
                                                 : 0;
        const qint64 distance = dx * dx + dy * dy;
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    // For a point on no screen, MONITOR_DEFAULTTONULL gives null, MONITOR_DEFAULTTOPRIMARY the
    // first screen, and any other flag the nearest one.
    if (best < 0 || (bestDistance != 0 && flags == MONITOR_DEFAULTTONULL)) {
        return nullptr;
    }
    if (bestDistance != 0 && flags == MONITOR_DEFAULTTOPRIMARY) {
        best = 0;
    }
    // A monitor handle is the screen's position in QGuiApplication::screens() plus one, so null
    // never names a screen.
    return reinterpret_cast<HMONITOR>(static_cast<ULONG_PTR>(best + 1));
}

// The flags are ignored. An unknown window is looked up as the primary screen, and a screen
// missing from the list gives null.
HMONITOR MonitorFromWindow(HWND window, DWORD)
{
    auto* widget = widgetForHandle(window);
    const QScreen* screen = widget != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
    const auto index = QGuiApplication::screens().indexOf(const_cast<QScreen*>(screen));
    return index < 0 ? nullptr : reinterpret_cast<HMONITOR>(static_cast<ULONG_PTR>(index + 1));
}

} // extern "C"

namespace vandrel::win32 {

// Undoes the position-plus-one encoding; null or a position past the current list gives nullptr.
QScreen* screenForMonitor(HMONITOR monitor)
{
    const auto index = static_cast<qsizetype>(reinterpret_cast<ULONG_PTR>(monitor)) - 1;
    const auto screens = QGuiApplication::screens();
    return index >= 0 && index < screens.size() ? screens[index] : nullptr;
}

} // namespace vandrel::win32
