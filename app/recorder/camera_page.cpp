/*
 * Shows a black hint screen asking the user to turn the device, and listens for orientation
 * changes. The first landscape report switches the page to a plain white look and drops the
 * subscription. It then pushes the recording screen and, once that screen returns, pops this page
 * with the returned value. The Back button pops this page directly while it is still shown.
 */
#include "app/recorder/camera_page.h"

#include "app/recorder/camera_preview_page.h"
#include "app/recorder/device_orientation_communicator.h"
#include "app/recorder/localized.h"
#include "app/recorder/recorder_icons.h"
#include "app/recorder/recorder_semantics.h"
#include "platform/engine/navigation/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::recorder {

namespace {

Q_LOGGING_CATEGORY(lcCameraPage, "vandrel.recorder.entry")

} // namespace

CameraPage::CameraPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("camera_page"));
    setAutoFillBackground(true);
    // A black background behind the white hint text; setLaunchedLook later turns it white.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    m_hint = new QWidget(this);
    auto* column = new QVBoxLayout(m_hint);
    column->setSpacing(14);
    auto* icon = new QLabel(m_hint);
    icon->setPixmap(icons::screenRotation(72, Qt::white));
    icon->setAlignment(Qt::AlignCenter);
    m_rotate = new QLabel(m_hint);
    m_rotate->setObjectName(QStringLiteral("recorder__rotate_device"));
    // Rich text lets the two localized parts take two colours; each part is HTML-escaped so its
    // text cannot add markup.
    m_rotate->setTextFormat(Qt::RichText);
    m_rotate->setAlignment(Qt::AlignCenter);
    m_rotate->setStyleSheet(QStringLiteral("font-size: 20px;"));
    m_limit = new QLabel(m_hint);
    m_limit->setObjectName(QStringLiteral("recorder__40_minutes_limit"));
    m_limit->setAlignment(Qt::AlignCenter);
    m_limit->setStyleSheet(QStringLiteral("color: #e53935; font-size: 17px;"));
    m_ready = new QLabel(m_hint);
    m_ready->setObjectName(QStringLiteral("recorder__be_ready"));
    m_ready->setAlignment(Qt::AlignCenter);
    m_ready->setStyleSheet(QStringLiteral("color: white; font-size: 17px;"));
    column->addWidget(icon);
    column->addWidget(m_rotate);
    column->addWidget(m_limit);
    column->addWidget(m_ready);
    outer->addStretch(1);
    outer->addWidget(m_hint, 0, Qt::AlignCenter);
    outer->addStretch(1);
    auto* bottom = new QHBoxLayout;
    m_back = new QPushButton(this);
    setSemanticsLabel(m_back, QStringLiteral("recorder__back"));
    m_back->setFlat(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setStyleSheet(
        QStringLiteral("QPushButton { color: white; font-size: 16px; border: none; padding: 8px 12px; }"));
    bottom->addWidget(m_back);
    bottom->addStretch(1);
    outer->addLayout(bottom);
    // The page pops itself only when a navigator is found and it can pop; otherwise the press does
    // nothing.
    connect(m_back, &QPushButton::clicked, this, [this] {
        auto* navigator = engine::Navigator::of(this);
        if (navigator != nullptr && navigator->canPop()) {
            navigator->popRoute(this);
        }
    });
    // Fills every label once; the texts are built only in retranslate.
    retranslate();

    // The subscription is kept in a member so it can be cancelled once the recording screen opens.
    m_orientation
        = DeviceOrientationCommunicator::instance().onOrientationChanged([this](DeviceOrientation orientation) {
              // Both landscape directions count, and any other orientation is passed on as
              // portrait.
              onOrientation(
                  orientation == DeviceOrientation::landscapeLeft || orientation == DeviceOrientation::landscapeRight);
          });
}

CameraPage::~CameraPage() = default;

void CameraPage::retranslate()
{
    m_rotate->setText(QStringLiteral("<span style=\"color:#1e6ff1\">")
        + Localized::string(QStringLiteral("recorder__rotate_device_part_1")).toHtmlEscaped()
        + QStringLiteral("</span><span style=\"color:white\">")
        + Localized::string(QStringLiteral("recorder__rotate_device_part_2")).toHtmlEscaped()
        + QStringLiteral("</span>"));
    m_limit->setText(Localized::string(QStringLiteral("recorder__40_minutes_limit")));
    m_ready->setText(Localized::string(QStringLiteral("recorder__be_ready")));
    m_back->setText(Localized::string(QStringLiteral("recorder__back")));
}

void CameraPage::setLaunchedLook()
{
    m_hint->hide();
    m_back->hide();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

void CameraPage::onOrientation(bool landscape)
{
    // Portrait reports are ignored, and so is every report after the first landscape one, so the
    // recording screen is opened at most once.
    if (!landscape || m_launched) {
        return;
    }
    // The flag is set before the queued call, so further landscape reports that arrive before it
    // runs find the page already launched.
    m_launched = true;
    setLaunchedLook();
    // The subscription is dropped from the event loop: this call may come from inside its delivery.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_orientation.cancel();
            // A capture-free lambda whose QPointer argument is copied into the coroutine frame.
            // The flow therefore still has a valid guard after this queued call returns. An
            // exception from the recording screen is logged here instead of escaping the event
            // loop.
            [](QPointer<CameraPage> page) -> QCoro::Task<void> {
                try {
                    if (page) {
                        co_await page->launch();
                    }
                } catch (const std::exception& error) {
                    qCWarning(lcCameraPage) << "the recording screen ended with an exception:" << error.what();
                }
            }(QPointer(this));
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> CameraPage::launch()
{
    QPointer self(this);
    auto* navigator = engine::Navigator::of(this);
    // Without a navigator nothing is pushed, and the page stays in its launched look.
    if (navigator == nullptr) {
        co_return;
    }
    auto* screen = new CameraPreviewPage;
    engine::RouteOptions options;
    options.kind = engine::RouteKind::page;
    // The recording screen decides what a refused back means. The QPointer keeps this callback
    // harmless once that screen is gone.
    options.onBackRefused = [screen = QPointer(screen)] {
        if (screen) {
            screen->requestBack();
        }
    };
    const auto result = co_await navigator->push(screen, std::move(options));
    // This page may have been destroyed while the recording screen was open; then nobody is left
    // to pop.
    if (!self) {
        co_return;
    }
    if (navigator->canPop()) {
        // The recording screen's answer is passed on. When it gives no value, the pop carries an
        // empty QVariant, which means nothing was recorded.
        navigator->popRoute(this, result.value_or(QVariant()));
    }
}

} // namespace vandrel::recorder
