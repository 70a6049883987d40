/*
 * Builds the single-sign-on page and links it to the SsoBridgeState that runs the sign-in. The two
 * factories take their redirect settings from the shared app configuration. The constructor
 * supplies a web-view factory when none is given, wires the state's finished signal to popWith,
 * and lays out the bar and the progress indicator. Showing the page starts the state from the
 * event loop, and popWith ends the route at most once, with the result.
 */
#include "app/plugins/sso_bridge/sso_bridge.h"

#include "app/services/config/app_config.h"
#include "app/views/common/activity_indicator.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/icons.h"
#include "platform/engine/navigation/navigator.h"
#include "platform/plugins/web_view/web_view_loader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vandrel::app_plugins {

namespace {

const char* const kTitle = "Log in with SSO";

// The same text serves as both object name and accessible name.
void setLabel(QWidget* widget, const QString& label)
{
    widget->setObjectName(label);
    widget->setAccessibleName(label);
}

} // namespace

SsoBridge* SsoBridge::withProvider(OpenIdProvider provider, bool isDev)
{
    SsoBridgeRequest request;
    request.provider = std::move(provider);
    request.isDev = isDev;
    return new SsoBridge(std::move(request), SsoBridgeSettings::fromConfig(*services::AppConfig::shared()));
}

SsoBridge* SsoBridge::withLoginUrl(QString loginUrl, bool isDev)
{
    SsoBridgeRequest request;
    request.loginUrl = std::move(loginUrl);
    request.isDev = isDev;
    return new SsoBridge(std::move(request), SsoBridgeSettings::fromConfig(*services::AppConfig::shared()));
}

// The initializer copies request into m_request before the body moves the parameter into the
// state, so both hold the same request.
SsoBridge::SsoBridge(SsoBridgeRequest request, SsoBridgeSettings settings, SsoBridgeState::WebViewFactory factory)
    : m_request(request)
{
    setLabel(this, QStringLiteral("sso_bridge_page"));
    if (!factory) {
        // The default factory returns null when the web-view loader is unavailable, and launch
        // then finishes with an error. The window is created with this page's top-level window.
        factory = [this]() -> std::unique_ptr<platform::WebViewWindow> {
            auto& loader = platform::WebViewLoader::shared();
            if (!loader.isAvailable()) {
                qWarning("Single sign-on has no web view: %s", qUtf8Printable(loader.errorString()));
                return nullptr;
            }
            return loader.create(QString::fromLatin1(kTitle), window());
        };
    }
    m_state = std::make_unique<SsoBridgeState>(std::move(request), std::move(settings), std::move(factory));
    // finished reaches popWith from inside the state's own emit, which is why popWith defers the
    // end of the route.
    connect(m_state.get(), &SsoBridgeState::finished, this, &SsoBridge::popWith);

    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget;
    bar->setFixedHeight(48);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 0, 8, 0);
    // No back button: the sign-in ends by its result or by the close button.
    barLayout->addSpacing(40);
    auto* title = new QLabel(QString::fromLatin1(kTitle));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPixelSize(18);
    title->setFont(font);
    barLayout->addWidget(title, 1);
    // The size and drawing of the login pages' back chevron, at the other end of the bar.
    auto* close = new QPushButton;
    close->setIcon(screens::icons::close(24, screens::colors::black()));
    close->setIconSize(QSize(24, 24));
    close->setFlat(true);
    close->setFixedSize(40, 40);
    close->setCursor(Qt::PointingHandCursor);
    setLabel(close, QStringLiteral("sso_bridge__close_button"));
    connect(close, &QPushButton::clicked, this, [this] { m_state->closePressed(); });
    barLayout->addWidget(close);
    layout->addWidget(bar);

    auto* progress = new screens::ActivityIndicator;
    setLabel(progress, QStringLiteral("sso_bridge__progress_indicator"));
    layout->addStretch(1);
    layout->addWidget(progress, 0, Qt::AlignCenter);
    layout->addStretch(1);
}

SsoBridge::~SsoBridge() = default;

void SsoBridge::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs from the event loop once showing is done; start ignores later calls, so showing the
    // page again does not begin a second sign-in.
    QTimer::singleShot(0, this, [this] { m_state->start(); });
}

void SsoBridge::popWith(const SsoBridgeResult& result)
{
    // A second result is dropped: the route is popped only once.
    if (m_popped) {
        return;
    }
    m_popped = true;
    // The route ends from the event loop: ending it deletes this page and its state, which is still
    // inside the signal that brought the result.
    QMetaObject::invokeMethod(
        this,
        [this, result] {
            // With no navigator found, the result is dropped.
            if (auto* navigator = engine::Navigator::of(this)) {
                navigator->popRoute(this, QVariant::fromValue(result));
            }
        },
        Qt::QueuedConnection);
}

} // namespace vandrel::app_plugins
