#pragma once

#include <functional>

namespace vandrel::engine {

enum class RouteKind {
    // An opaque page that covers the ones beneath it.
    page,
    // An opaque page that stands for a dialog (a yes/no question over the whole window).
    fullscreenDialog,
    // A modal dialog over the current page: a barrier covers the page, which stays in sight; a click
    // on the barrier does nothing.
    popup,
};

struct RouteOptions {
    RouteKind kind = RouteKind::page;
    // When set, the route refuses the system back action (Escape, the window's close button) and
    // this runs instead.
    std::function<void()> onBackRefused;
};

} // namespace vandrel::engine
