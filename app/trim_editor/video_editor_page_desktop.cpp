/*
 * Builds the trim editor's desktop screen and keeps it in step with its controller. The
 * constructor lays out the app bar, the mode row, the video area with its play bar, the edit panel
 * and the confirm bar. It wires each button to a controller method, and the controller's signals
 * to refresh, attachPlayer, an error dialog, the snack bar and a deferred close. refresh rereads
 * the controller's editor state and player on every controller change and every player tick,
 * touching styles and icons only where they differ. attachPlayer runs whenever the controller
 * swaps players. Showing the page starts the controller, and the overlays follow the body's
 * geometry on show and resize.
 */
#include "app/trim_editor/video_editor_page_desktop.h"

#include "app/trim_editor/editor_error_dialog.h"
#include "app/trim_editor/ffmpeg_loading_dialog.h"
#include "app/trim_editor/localized.h"
#include "app/trim_editor/thumbnail_slider.h"
#include "app/trim_editor/thumbnail_slider_controller.h"
#include "app/trim_editor/thumbnail_slider_notifier.h"
#include "app/trim_editor/trim_images.h"
#include "app/trim_editor/video_editor_notifier.h"
#include "app/trim_editor/video_player.h"
#include "app/views/common/semantics.h"
#include "app/views/common/video_frame_view.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoFrame>

#include <functional>

namespace vandrel::trim_editor {

namespace {

// Fixed pixel sizes. The mode row and video area are 756 px wide, while the edit panel uses the
// controller's 788 px.
constexpr int kAppBarHeight = 48;
constexpr int kPanelWidth = 756;
constexpr int kVideoHeight = 234;
constexpr int kPlayBarHeight = 24;

// White at alpha 153 of 255, used for inactive mode icons and the disabled reset icon.
const QColor kDimmedWhite(255, 255, 255, 153);

// Text alpha is 255 when enabled, else truncated from the opacity: 0.3 gives int(76.5) = 76.
QString textButtonStyle(bool enabled, double disabledOpacity)
{
    const int alpha = enabled ? 255 : int(255 * disabledOpacity);
    return QStringLiteral("QPushButton { color: rgba(255,255,255,%1); background: transparent; border: none; "
                          "font-size: 15px; padding: 6px 14px; }")
        .arg(alpha);
}

// The page refreshes on every player tick; restyling and redrawing icons only on a change keeps
// that cheap.
void restyle(QWidget* widget, const QString& style)
{
    if (widget->styleSheet() != style) {
        widget->setStyleSheet(style);
    }
}

// The last drawn key is kept as a dynamic property, so draw runs only when the key changes. On the
// first call the property is empty, so keys such as "0" or "1" always draw once.
void showIcon(QAbstractButton* button, const QString& key, const std::function<QIcon()>& draw)
{
    if (button->property("iconKey").toString() != key) {
        button->setProperty("iconKey", key);
        button->setIcon(draw());
    }
}

// Shared look for the two mode buttons and Undo. The label goes to setSemanticsLabel, not to the
// visible text, which refresh sets from the localized strings.
QToolButton* modeButton(const QString& label, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    screens::setSemanticsLabel(button, label);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The controller is a child of this widget, so Qt deletes it with the page, after the page's own
// destructor body has run.
VideoEditorPageDesktop::VideoEditorPageDesktop(QString path,
    std::shared_ptr<VideoEditorPageController::BlockedFlag> ipBlocked, VideoEditorPageController::PlayerFactory players,
    QWidget* parent)
    : QWidget(parent)
    , m_controller(new VideoEditorPageController(std::move(path), std::move(ipBlocked), std::move(players), this))
{
    setObjectName(QStringLiteral("video_editor_page"));
    // Without auto-fill the Window colour of the palette below would not be painted behind the
    // page.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x12, 0x12, 0x12));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // App bar.
    auto* appBar = new QWidget(this);
    appBar->setFixedHeight(kAppBarHeight);
    auto* barRow = new QHBoxLayout(appBar);
    barRow->setContentsMargins(8, 0, 8, 0);
    // Cancel and Save get their text and enabled state in refresh, not here.
    m_cancel = new QPushButton(appBar);
    screens::setSemanticsLabel(m_cancel, QStringLiteral("CancelButton"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    auto* title = new QLabel(QStringLiteral("Edit Workflow"), appBar);
    QFont titleFont = title->font();
    titleFont.setPixelSize(17);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    m_save = new QPushButton(appBar);
    screens::setSemanticsLabel(m_save, QStringLiteral("SaveButton"));
    m_save->setCursor(Qt::PointingHandCursor);
    barRow->addWidget(m_cancel);
    barRow->addWidget(title, 1);
    barRow->addWidget(m_save);
    column->addWidget(appBar);

    // The body's geometry is the area the loading overlay covers, so the app bar stays outside it.
    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 4, 0, 8);
    body->setSpacing(6);

    // Mode panel.
    auto* modes = new QWidget(m_body);
    modes->setFixedWidth(kPanelWidth);
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    m_trimMode = modeButton(QStringLiteral("TrimModeButton"), modes);
    m_eraseMode = modeButton(QStringLiteral("EraseModeButton"), modes);
    modeRow->addStretch(1);
    modeRow->addWidget(m_trimMode);
    modeRow->addSpacing(24);
    modeRow->addWidget(m_eraseMode);
    modeRow->addStretch(1);
    body->addWidget(modes, 0, Qt::AlignHCenter);

    // Video area with its play bar.
    m_videoArea = new QWidget(m_body);
    // 756 by 234 + 24 = 258 px: the picture plus the play bar under it.
    m_videoArea->setFixedSize(kPanelWidth, kVideoHeight + kPlayBarHeight);
    auto* videoColumn = new QVBoxLayout(m_videoArea);
    videoColumn->setContentsMargins(0, 0, 0, 0);
    videoColumn->setSpacing(0);
    m_videoHolder = new QWidget(m_videoArea);
    m_videoHolder->setFixedHeight(kVideoHeight);
    // The frame view sits in a holder without a layout, so refresh can place and size it by hand
    // for the video's aspect ratio.
    m_frames = new screens::VideoFrameView(m_videoHolder);
    videoColumn->addWidget(m_videoHolder);
    m_playBar = new QWidget(m_videoArea);
    m_playBar->setFixedHeight(kPlayBarHeight);
    auto* playRow = new QHBoxLayout(m_playBar);
    playRow->setContentsMargins(0, 0, 0, 0);
    m_time = new QLabel(m_playBar);
    m_time->setObjectName(QStringLiteral("video_editor_page__time"));
    m_play = new QToolButton(m_playBar);
    screens::setSemanticsLabel(m_play, QStringLiteral("PlayButton"));
    m_play->setAutoRaise(true);
    m_play->setIconSize(QSize(18, 18));
    m_undo = modeButton(QStringLiteral("UndoButton"), m_playBar);
    m_undo->setIconSize(QSize(16, 16));
    playRow->addWidget(m_time);
    playRow->addStretch(1);
    playRow->addWidget(m_play);
    playRow->addStretch(1);
    playRow->addWidget(m_undo);
    videoColumn->addWidget(m_playBar);
    // Hidden until a player reports it is initialized; refresh then shows it.
    m_playBar->hide();
    body->addWidget(m_videoArea, 0, Qt::AlignHCenter);

    // Edit panel: the slider once the first video has loaded.
    m_editPanel = new QWidget(m_body);
    // Room for the thumbnail slider, whose height comes from the slider controller's thumbnail
    // height plus its extra touch height.
    m_editPanel->setFixedSize(int(VideoEditorPageController::kEditPanelWidth),
        int(ThumbnailSliderController::kThumbnailHeight + ThumbnailSliderController::kTouchExtraHeight));
    body->addWidget(m_editPanel, 0, Qt::AlignHCenter);

    // Confirm bar.
    auto* confirmBar = new QWidget(m_body);
    auto* confirmRow = new QHBoxLayout(confirmBar);
    confirmRow->setContentsMargins(0, 0, 0, 0);
    confirmRow->setSpacing(48);
    m_resetSelection = new QToolButton(confirmBar);
    screens::setSemanticsLabel(m_resetSelection, QStringLiteral("CancelButton"));
    m_confirm = new QToolButton(confirmBar);
    screens::setSemanticsLabel(m_confirm, QStringLiteral("ConfirmButton"));
    // Reset and Confirm share one icon-only look.
    for (auto* button : { m_resetSelection, m_confirm }) {
        button->setAutoRaise(true);
        button->setIconSize(QSize(32, 32));
        button->setCursor(Qt::PointingHandCursor);
    }
    confirmRow->addStretch(1);
    confirmRow->addWidget(m_resetSelection);
    confirmRow->addWidget(m_confirm);
    confirmRow->addStretch(1);
    body->addWidget(confirmBar);
    body->addStretch(1);
    column->addWidget(m_body, 1);

    // The loading dialog's callback stops the running FFmpeg batch through the controller. It
    // stays hidden until the state says isLoading.
    m_loading = new FFMPEGLoadingDialog([this] { m_controller->cancelProcessing(); }, this);
    m_loading->hide();
    m_snackBar = new QLabel(this);
    m_snackBar->setObjectName(QStringLiteral("video_editor_page__snack_bar"));
    m_snackBar->setStyleSheet(
        QStringLiteral("background: #323232; color: white; padding: 12px 16px; border-radius: 4px;"));
    m_snackBar->hide();
    // Single-shot, 3 s. showSnackBar restarts it, so each new message gets the full 3 s.
    m_snackBarTimer = new QTimer(this);
    m_snackBarTimer->setSingleShot(true);
    m_snackBarTimer->setInterval(3000);
    connect(m_snackBarTimer, &QTimer::timeout, m_snackBar, &QWidget::hide);

    connect(m_cancel, &QPushButton::clicked, m_controller, &VideoEditorPageController::cancel);
    connect(m_save, &QPushButton::clicked, m_controller, &VideoEditorPageController::save);
    // Mode buttons pass the mode through lambdas because switchMode takes an argument that the
    // clicked signal does not carry.
    connect(m_trimMode, &QToolButton::clicked, this, [this] { m_controller->switchMode(EditorMode::trim); });
    connect(m_eraseMode, &QToolButton::clicked, this, [this] { m_controller->switchMode(EditorMode::erase); });
    connect(m_play, &QToolButton::clicked, m_controller, &VideoEditorPageController::pressPlay);
    connect(m_undo, &QToolButton::clicked, m_controller, &VideoEditorPageController::undo);
    connect(m_resetSelection, &QToolButton::clicked, m_controller, &VideoEditorPageController::resetSelection);
    connect(m_confirm, &QToolButton::clicked, m_controller, &VideoEditorPageController::confirm);
    // Any controller change redraws the whole page through refresh.
    connect(m_controller, &VideoEditorPageController::changed, this, &VideoEditorPageDesktop::refresh);
    connect(m_controller, &VideoEditorPageController::playerChanged, this, &VideoEditorPageDesktop::attachPlayer);
    // Each error gets a new dialog parented to the page, so it is deleted with the page at the
    // latest.
    connect(m_controller, &VideoEditorPageController::errorRaised, this, [this](const QString& message) {
        auto* dialog = new EditorErrorDialog(message, this);
        dialog->raise();
    });
    connect(m_controller, &VideoEditorPageController::snackbarRequested, this, &VideoEditorPageDesktop::showSnackBar);
    // savedPath is copied into the deferred lambda, since the signal's argument no longer exists
    // when the timer fires.
    connect(m_controller, &VideoEditorPageController::closeRequested, this, [this](std::optional<QString> savedPath) {
        // Closed after the next frame, once the buttons' own handling is done.
        QTimer::singleShot(0, this, [this, savedPath] { emit closeRequested(savedPath); });
    });
    // First pass with no player yet, so buttons already have their text and enabled state before
    // anything loads.
    refresh();
}

// The controller, a child, is still alive here, because Qt deletes children only after this body
// returns.
VideoEditorPageDesktop::~VideoEditorPageDesktop()
{
    // Leaving pauses the video first, whichever way the page goes.
    if (auto* player = m_controller->player()) {
        player->pause();
    }
}

void VideoEditorPageDesktop::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loading starts when the page is shown, not when it is built. Every show event calls start
    // again.
    m_controller->start();
    layoutOverlays();
}

void VideoEditorPageDesktop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutOverlays();
}

void VideoEditorPageDesktop::layoutOverlays()
{
    // The loading overlay is kept over the body only, leaving Cancel and Save in the app bar
    // reachable.
    m_loading->setGeometry(m_body->geometry());
    // The snack bar is centred 16 px above the bottom edge. On a 1000 px page a 300 px bar goes to
    // x = 350. It is only placed while visible.
    if (m_snackBar->isVisible()) {
        m_snackBar->adjustSize();
        m_snackBar->move((width() - m_snackBar->width()) / 2, height() - m_snackBar->height() - 16);
    }
}

void VideoEditorPageDesktop::showSnackBar(const QString& text)
{
    m_snackBar->setText(text);
    // The bar must be shown before layoutOverlays, which skips positioning an invisible snack bar.
    m_snackBar->show();
    m_snackBar->raise();
    layoutOverlays();
    m_snackBarTimer->start();
}

void VideoEditorPageDesktop::attachPlayer()
{
    auto* player = m_controller->player();
    // Clearing the frame first keeps the old player's last picture from lingering, including when
    // there is no new player.
    m_frames->setFrame({});
    if (player == nullptr) {
        return;
    }
    // UniqueConnection keeps repeated attaches for the same player from connecting twice.
    connect(player, &VideoPlayer::frameChanged, m_frames, &screens::VideoFrameView::setFrame, Qt::UniqueConnection);
    connect(player, &VideoPlayer::valueChanged, this, &VideoEditorPageDesktop::refresh, Qt::UniqueConnection);
    // The slider is created only once, on the first player after the controller reports a slider.
    // Later players reuse it.
    if (m_controller->hasSlider() && m_slider == nullptr) {
        m_slider = new ThumbnailSlider(&m_controller->editor(), &m_controller->slider(),
            &m_controller->sliderController(), VideoEditorPageController::kThumbnailCount, m_editPanel);
        screens::setSemanticsLabel(m_slider, QStringLiteral("ThumbnailSlider"));
        m_slider->setAvailableWidth(VideoEditorPageController::kEditPanelWidth);
        m_slider->move(0, 0);
        m_slider->show();
    }
    refresh();
}

void VideoEditorPageDesktop::refresh()
{
    // Everything below is recomputed from the current state and player, so the order of earlier
    // changes does not matter.
    const auto& state = m_controller->editor().state();
    auto* player = m_controller->player();

    m_cancel->setText(Localized::string(QStringLiteral("Editor_Cancel")));
    m_cancel->setEnabled(m_controller->canCancel());
    restyle(m_cancel, textButtonStyle(m_controller->canCancel(), 0.3));
    m_save->setText(Localized::string(QStringLiteral("Editor_Save")));
    m_save->setEnabled(m_controller->canSave());
    restyle(m_save, textButtonStyle(m_controller->canSave(), 0.3));

    const bool trim = state.mode == EditorMode::trim;
    const QColor accent = TrimImages::accent();
    m_trimMode->setText(Localized::string(QStringLiteral("Editor_Trim")));
    // Both mode icons use the trim flag as key, so they redraw together when the mode flips. The
    // active one is drawn in the accent colour.
    showIcon(m_trimMode, QString::number(trim), [&] { return TrimImages::trimIcon(trim ? accent : kDimmedWhite); });
    // The active mode's button is disabled, so a click can only switch to the other mode.
    m_trimMode->setEnabled(!trim);
    m_eraseMode->setText(Localized::string(QStringLiteral("Editor_Erase")));
    showIcon(m_eraseMode, QString::number(trim), [&] { return TrimImages::eraserIcon(trim ? kDimmedWhite : accent); });
    m_eraseMode->setEnabled(trim);
    const auto modeStyle = [&](bool active) {
        return active ? QStringLiteral("QToolButton { color: %1; border: none; border-bottom: 4px solid %1; "
                                       "padding: 4px 10px; font-size: 15px; }")
                            .arg(accent.name())
                      : QStringLiteral("QToolButton { color: rgba(255,255,255,153); border: none; "
                                       "border-bottom: 4px solid transparent; padding: 4px 10px; font-size: 15px; }");
    };
    restyle(m_trimMode, modeStyle(trim));
    restyle(m_eraseMode, modeStyle(!trim));

    // Until the player has loaded the file, the play bar and frame view stay hidden.
    const bool hasVideo = player != nullptr && player->isInitialized();
    m_playBar->setVisible(hasVideo);
    if (hasVideo) {
        // Width is 234 px times the aspect ratio, capped at 756. For 16:9, 234 × 1.78 ≈ 416,
        // centred at x = (756 − 416) / 2 = 170. A 4:1 video would need 936 and is capped.
        const int width = std::min(kPanelWidth, int(kVideoHeight * player->aspectRatio()));
        m_frames->setGeometry((kPanelWidth - width) / 2, 0, width, kVideoHeight);
        if (m_slider != nullptr) {
            // The slider gets height over width, the inverse of the aspect ratio: 0.5625 for 16:9.
            m_slider->setFrameShape(1.0 / player->aspectRatio());
        }
        m_time->setText(m_controller->timeText());
        const bool playing = player->isPlaying();
        showIcon(m_play, QString::number(playing),
            [&] { return playing ? TrimImages::pauseIcon(Qt::white) : TrimImages::playIcon(Qt::white); });
        m_undo->setText(Localized::string(QStringLiteral("Editor_Undo")));
        // Undo is white when the state allows an undo, else grey. The colour's name doubles as the
        // icon key.
        const QColor undoColor = state.canUndo() ? QColor(Qt::white) : QColor(0x75, 0x75, 0x75);
        showIcon(m_undo, undoColor.name(), [&] { return TrimImages::undoIcon(undoColor); });
        restyle(m_undo, QStringLiteral("QToolButton { color: %1; border: none; }").arg(undoColor.name()));
    }
    m_frames->setVisible(hasVideo);

    // Reset follows the state's canCancel flag, while Confirm below asks the controller.
    m_resetSelection->setEnabled(state.canCancel);
    showIcon(m_resetSelection, QString::number(state.canCancel),
        [&] { return TrimImages::cancelIcon(state.canCancel ? QColor(Qt::white) : kDimmedWhite); });
    m_confirm->setEnabled(m_controller->canConfirm());
    const bool confirmable = m_controller->canConfirm();
    showIcon(m_confirm, QString::number(confirmable), [&] {
        // A disabled Confirm uses the accent colour at alpha 153 instead of a different colour.
        return TrimImages::confirmIcon(confirmable ? accent : QColor(accent.red(), accent.green(), accent.blue(), 153));
    });

    m_loading->setVisible(state.isLoading);
    if (state.isLoading) {
        // Shows the FFmpeg frame count while statistics exist, else 0.
        m_loading->setFrameNumber(state.ffmpegStatistics ? state.ffmpegStatistics->videoFrameNumber : 0);
        // Raised and re-placed on each loading refresh so the overlay stays above the body and
        // matches its current geometry.
        m_loading->raise();
        layoutOverlays();
    }
}

} // namespace vandrel::trim_editor
