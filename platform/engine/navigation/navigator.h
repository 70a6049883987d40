#pragma once

#include "platform/engine/navigation/overlay_options.h"
#include "platform/engine/navigation/route_completion.h"
#include "platform/engine/navigation/route_options.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace vandrel::engine {

class LayerHost;

// The page stack of one window, with its dialog routes and the overlay dialogs above them.
//
// A pushed page's result is awaited as a typed value: the route completes with the value it was
// popped with, or with none when it was popped without one, replaced or cleared. The navigator
// owns the pages it shows and deletes them when their routes end. Escape is the back action: it
// pops the top route unless it refuses, and a refusing route runs its own handler instead. The
// window's close button is not: it ends the program whatever the window shows (the upload queue
// is kept in the store, so nothing is lost).
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator that shows the given widget (the nearest one up its parent chain).
    static Navigator* of(const QWidget* context);
    // The application's navigator, for code that has no page of its own (the busy overlay).
    static Navigator* root();
    static void setRoot(Navigator* navigator);

    // The shorter forms build their defaults outside any coroutine: GCC 12 destroys a braced default
    // argument of a call inside a co_await twice, so a default in the awaited signature would be
    // released once too often once it owns anything.
    template <typename T = QVariant> QCoro::Task<std::optional<T>> push(QWidget* page)
    {
        return push<T>(page, RouteOptions {});
    }
    template <typename T = QVariant> QCoro::Task<std::optional<T>> push(QWidget* page, RouteOptions options)
    {
        co_return typedResult<T>(co_await *pushRoute(page, std::move(options)));
    }
    // The current route ends with `resultOfOld` and the page takes its place.
    template <typename T = QVariant> QCoro::Task<std::optional<T>> pushReplacement(QWidget* page)
    {
        return pushReplacement<T>(page, RouteOptions {}, QVariant {});
    }
    template <typename T = QVariant> QCoro::Task<std::optional<T>> pushReplacement(QWidget* page, RouteOptions options)
    {
        return pushReplacement<T>(page, std::move(options), QVariant {});
    }
    template <typename T = QVariant>
    QCoro::Task<std::optional<T>> pushReplacement(QWidget* page, RouteOptions options, QVariant resultOfOld)
    {
        co_return typedResult<T>(co_await *replaceRoute(page, std::move(options), std::move(resultOfOld)));
    }
    // Every route ends without a result and the page is shown alone.
    template <typename T = QVariant> QCoro::Task<std::optional<T>> clearAndShow(QWidget* page)
    {
        return clearAndShow<T>(page, RouteOptions {});
    }
    template <typename T = QVariant> QCoro::Task<std::optional<T>> clearAndShow(QWidget* page, RouteOptions options)
    {
        co_return typedResult<T>(co_await *clearAndShowRoute(page, std::move(options)));
    }

    std::shared_ptr<RouteCompletion> pushRoute(QWidget* page, RouteOptions options = {});
    std::shared_ptr<RouteCompletion> replaceRoute(QWidget* page, RouteOptions options = {}, QVariant resultOfOld = {});
    std::shared_ptr<RouteCompletion> clearAndShowRoute(QWidget* page, RouteOptions options = {});

    // Ends the top route with the result; the last route is never popped.
    bool pop(QVariant result = {});
    // Ends the route of this page wherever it stands (a dialog closing itself).
    bool popRoute(QWidget* page, QVariant result = {});
    // From now on the page refuses the back action and the handler runs instead; an empty
    // handler lets the back action pop the page again.
    void setBackHandler(QWidget* page, std::function<void()> handler);
    // What Escape does. False when nothing took it (a single route that does not refuse).
    bool handleBackAction();

    int routeCount() const { return int(m_routes.size()); }
    bool canPop() const { return m_routes.size() > 1; }
    QWidget* currentPage() const;
    bool isFullscreenDialog(QWidget* page) const;

    // Shows the content above every page under the tag (an overlay of the same tag is replaced).
    // The task completes when the overlay is removed; callers need not await it.
    QCoro::Task<> showOverlay(const QString& tag, QWidget* content, OverlayOptions options = {});
    bool dismissOverlay(const QString& tag);
    bool overlayExists(const QString& tag) const;

signals:
    void routesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    template <typename T> static std::optional<T> typedResult(const QVariant& value)
    {
        if constexpr (std::is_same_v<T, QVariant>) {
            return value.isValid() ? std::optional<QVariant>(value) : std::nullopt;
        } else {
            if (value.metaType() == QMetaType::fromType<T>()) {
                return value.value<T>();
            }
            return std::nullopt;
        }
    }

    LayerHost* makeRoute(QWidget* page, RouteOptions options);
    void endRoute(LayerHost* route, QVariant result);
    LayerHost* routeOf(QWidget* page) const;
    LayerHost* inputOwner() const;
    void restack();

    QList<LayerHost*> m_routes;
    QList<LayerHost*> m_overlays;
};

} // namespace vandrel::engine
