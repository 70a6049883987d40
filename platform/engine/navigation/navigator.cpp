/*
 * Keeps a stack of route layers and a list of overlay layers, all child LayerHosts. Every change
 * to either list ends with restack, which sets visibility, stacking order and focus. The topmost
 * overlay, or else the top route, owns input. An application-wide event filter turns Escape into
 * the back action, keeps keys away from covered pages and wraps Tab focus inside the owner. Each
 * layer's completion fires with its result when the layer ends.
 */
#include "platform/engine/navigation/navigator.h"

#include "platform/engine/navigation/layer_host.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace vandrel::engine {

namespace {

// A guarded pointer, so it reads as null once the root navigator is destroyed.
QPointer<Navigator> g_root;

bool isKeyEvent(QEvent::Type type)
{
    // Shortcut overrides and input-method events count too, so shortcuts and composed text are
    // also held back from covered pages.
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride
        || type == QEvent::InputMethod;
}

} // namespace

Navigator::Navigator(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
    // Installed application-wide, so the filter sees events for every widget before they are
    // delivered.
    qApp->installEventFilter(this);
}

Navigator::~Navigator()
{
    qApp->removeEventFilter(this);
    // Whoever awaits a route or an overlay of this navigator hears that it ended.
    for (auto* layer : m_overlays) {
        layer->completion()->complete({});
    }
    for (auto* route : m_routes) {
        route->completion()->complete({});
    }
}

Navigator* Navigator::of(const QWidget* context)
{
    for (auto* widget = context; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(widget))) {
            return navigator;
        }
    }
    return nullptr;
}

Navigator* Navigator::root()
{
    return g_root;
}

void Navigator::setRoot(Navigator* navigator)
{
    g_root = navigator;
}

LayerHost* Navigator::makeRoute(QWidget* page, RouteOptions options)
{
    const auto form = options.kind == RouteKind::popup ? LayerHost::Form::centred : LayerHost::Form::opaque;
    // Popups sit centred over a partly transparent black mask. Other routes are opaque pages and
    // need no mask colour.
    const QColor mask = options.kind == RouteKind::popup ? QColor(0, 0, 0, 0x8a) : QColor();
    auto* route = new LayerHost(page, form, mask, this);
    route->setObjectName(page->objectName() + QStringLiteral("__route"));
    route->fullscreenDialog = options.kind == RouteKind::fullscreenDialog;
    route->onBackRefused = std::move(options.onBackRefused);
    route->setGeometry(rect());
    return route;
}

std::shared_ptr<RouteCompletion> Navigator::pushRoute(QWidget* page, RouteOptions options)
{
    auto* route = makeRoute(page, std::move(options));
    m_routes.append(route);
    restack();
    emit routesChanged();
    return route->completion();
}

std::shared_ptr<RouteCompletion> Navigator::replaceRoute(QWidget* page, RouteOptions options, QVariant resultOfOld)
{
    auto* route = makeRoute(page, std::move(options));
    LayerHost* old = m_routes.isEmpty() ? nullptr : m_routes.takeLast();
    m_routes.append(route);
    if (old != nullptr) {
        // The old route ends after the new one is in place, so whoever awaits the old route
        // already sees the new page on top.
        endRoute(old, std::move(resultOfOld));
    }
    restack();
    emit routesChanged();
    return route->completion();
}

std::shared_ptr<RouteCompletion> Navigator::clearAndShowRoute(QWidget* page, RouteOptions options)
{
    auto* route = makeRoute(page, std::move(options));
    // For example, routes [A, B, C] become [D], and C, B and A end in that order with empty
    // results.
    const auto old = std::exchange(m_routes, { route });
    // Top first, as the routes would have ended one by one.
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        endRoute(*it, {});
    }
    restack();
    emit routesChanged();
    return route->completion();
}

void Navigator::endRoute(LayerHost* route, QVariant result)
{
    route->hide();
    route->completion()->complete(std::move(result));
    // Deletion waits for the event loop, so a route ended from a handler of one of its own widgets
    // is not deleted while that handler runs.
    route->deleteLater();
}

bool Navigator::pop(QVariant result)
{
    if (!canPop()) {
        return false;
    }
    endRoute(m_routes.takeLast(), std::move(result));
    restack();
    emit routesChanged();
    return true;
}

bool Navigator::popRoute(QWidget* page, QVariant result)
{
    auto* route = routeOf(page);
    if (route == nullptr || !canPop()) {
        return false;
    }
    // Any route in the stack may end here, not only the top one.
    m_routes.removeOne(route);
    endRoute(route, std::move(result));
    restack();
    emit routesChanged();
    return true;
}

void Navigator::setBackHandler(QWidget* page, std::function<void()> handler)
{
    if (auto* route = routeOf(page)) {
        route->onBackRefused = std::move(handler);
    }
}

bool Navigator::handleBackAction()
{
    // While an overlay is shown, the back action always counts as handled, even when that overlay
    // ignores it.
    if (!m_overlays.isEmpty()) {
        auto* overlay = m_overlays.last();
        if (overlay->backDismisses) {
            dismissOverlay(overlay->tag);
        }
        return true;
    }
    if (m_routes.isEmpty()) {
        return false;
    }
    auto* top = m_routes.last();
    if (top->onBackRefused) {
        // From the event loop: the handler may navigate, and the key or close event that brought
        // us here is still being delivered.
        QTimer::singleShot(0, top, [top] {
            if (top->onBackRefused) {
                top->onBackRefused();
            }
        });
        return true;
    }
    // With no handler, the top route is popped. The result is false when canPop refuses, so Escape
    // passes on.
    return pop();
}

QWidget* Navigator::currentPage() const
{
    return m_routes.isEmpty() ? nullptr : m_routes.last()->content();
}

bool Navigator::isFullscreenDialog(QWidget* page) const
{
    const auto* route = routeOf(page);
    return route != nullptr && route->fullscreenDialog;
}

QCoro::Task<> Navigator::showOverlay(const QString& tag, QWidget* content, OverlayOptions options)
{
    // An overlay with the same tag is ended and replaced.
    dismissOverlay(tag);
    auto* overlay = new LayerHost(content, LayerHost::Form::centred, options.maskColor, this);
    overlay->setObjectName(tag + QStringLiteral("__overlay"));
    overlay->tag = tag;
    overlay->backDismisses = options.backDismisses;
    overlay->setGeometry(rect());
    m_overlays.append(overlay);
    restack();
    auto completion = overlay->completion();
    // The task finishes when the overlay ends, either through dismissOverlay or when the navigator
    // is destroyed.
    co_await *completion;
}

bool Navigator::dismissOverlay(const QString& tag)
{
    for (auto* overlay : m_overlays) {
        if (overlay->tag == tag) {
            m_overlays.removeOne(overlay);
            endRoute(overlay, {});
            restack();
            // Returns right after changing the list, so the loop never continues over it.
            return true;
        }
    }
    return false;
}

bool Navigator::overlayExists(const QString& tag) const
{
    return std::any_of(m_overlays.cbegin(), m_overlays.cend(), [&](auto* overlay) { return overlay->tag == tag; });
}

LayerHost* Navigator::routeOf(QWidget* page) const
{
    for (auto* route : m_routes) {
        if (route->content() == page) {
            return route;
        }
    }
    return nullptr;
}

LayerHost* Navigator::inputOwner() const
{
    // The topmost overlay wins, or else the top route; the result is null when there is neither.
    if (!m_overlays.isEmpty()) {
        return m_overlays.last();
    }
    return m_routes.isEmpty() ? nullptr : m_routes.last();
}

void Navigator::restack()
{
    // Routes in stack order, then the overlays above them all. A route stays in sight down to the
    // first opaque one; what an opaque route covers is hidden.
    bool covered = false;
    // For example, with routes [A opaque, B opaque, C popup], C and B stay visible and A is
    // hidden. With [A opaque, B popup, C popup], all three show.
    for (auto it = m_routes.crbegin(); it != m_routes.crend(); ++it) {
        auto* route = *it;
        route->setVisible(!covered);
        if (route->form() == LayerHost::Form::opaque) {
            covered = true;
        }
    }
    for (auto* route : m_routes) {
        // Raised in stack order, so each later layer ends up above the earlier ones.
        route->raise();
    }
    for (auto* overlay : m_overlays) {
        overlay->show();
        overlay->raise();
    }
    auto* owner = inputOwner();
    if (owner != nullptr) {
        // The focus the window has, or gets back when it is next activated: while another window
        // (a file dialog) is active, the application has no focus widget, yet the page that just
        // appeared has put its focus where it wants it.
        auto* focused = window()->focusWidget();
        if (focused == nullptr || !owner->isAncestorOf(focused)) {
            // Focus moves only when it lies outside the owner, so a page keeps the control it
            // focused itself.
            owner->focusContent();
        }
    }
}

bool Navigator::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) {
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        // Tab past the last control of a dialog wraps round within it, rather than landing on the
        // page beneath, where keys never arrive.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto* owner = inputOwner();
        // Only Tab and Backtab moves are caught, and only onto widgets of this navigator outside
        // the owner. Backtab lands on the owner's last control.
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && owner != nullptr
            && isAncestorOf(widget) && widget != owner && !owner->isAncestorOf(widget)) {
            owner->focusContent(reason == Qt::BacktabFocusReason);
            return true;
        }
        return false;
    }
    // Keys for other windows are left alone, and this check also limits Escape to this navigator's
    // window.
    if (!isKeyEvent(event->type()) || widget->window() != window()) {
        return false;
    }
    auto* owner = inputOwner();
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            // A held Escape acts once, because its repeats are swallowed.
            return true;
        }
        // An unhandled back action, such as on an empty stack, lets Escape pass on to its target.
        return handleBackAction();
    }
    // Keys meant for a covered page never reach it.
    if (owner != nullptr && (widget == this || isAncestorOf(widget)) && widget != owner
        && !owner->isAncestorOf(widget)) {
        return true;
    }
    return false;
}

void Navigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (auto* layer : m_routes) {
        layer->setGeometry(rect());
    }
    for (auto* layer : m_overlays) {
        layer->setGeometry(rect());
    }
}

} // namespace vandrel::engine
