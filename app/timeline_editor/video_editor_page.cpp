/*
 * Builds the editor page's widgets and connects them to a VideoEditorPageState, which holds the
 * video entity, the player, the timeline and position holders and the editing actions. The
 * constructor first fills in missing options, then makes the state. Next come TimelineSync,
 * ThumbnailStripState and OnboardingHintState, which read the state's holders; then the widgets
 * are built and the state is started. The state's changed signal and every position change re-run
 * refresh, which copies enablement, the play icon and the time text onto the widgets.
 * playerChanged puts the player's view into the video box, and menuAnimation folds the editing
 * menu. The destructor takes all of this down by hand, in a fixed order.
 */
#include "app/timeline_editor/video_editor_page.h"

#include "app/plugins/storage_utility/storage_utility.h"
#include "app/services/localization/localization.h"
#include "app/timeline_editor/editor_icons.h"
#include "app/timeline_editor/editor_player.h"
#include "app/timeline_editor/editor_theme.h"
#include "app/timeline_editor/media_processor.h"
#include "app/timeline_editor/navigator_video_editor_dialogs.h"
#include "app/timeline_editor/onboarding_hint_state.h"
#include "app/timeline_editor/preference_local_storage.h"
#include "app/timeline_editor/qt_editor_player.h"
#include "app/timeline_editor/split_rule.h"
#include "app/timeline_editor/synchronized_video_timeline.h"
#include "app/timeline_editor/thumbnail_strip_state.h"
#include "app/timeline_editor/timeline_sync.h"
#include "app/timeline_editor/user_onboarding_tooltip.h"
#include "app/timeline_editor/video_editor_page_state.h"
#include "app/timeline_editor/video_thumbnail_bar.h"
#include "app/timeline_editor/video_timeline_zoom_indicator.h"
#include "app/views/common/semantics.h"
#include "app/views/common/video_view.h"
#include "app/views/common/visibility_detector.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

namespace vandrel::timeline_editor {

namespace {

using services::translate;

constexpr int kMenuHeight = 100;
constexpr int kMenuGap = 12;
constexpr int kMenuOpenMs = 250;
constexpr int kMenuCloseMs = 200;

QPushButton* iconButton(icons::Kind kind, const QString& name)
{
    auto* button = new QPushButton;
    // An icon alone says nothing to a screen reader.
    screens::setSemanticsLabel(button, name);
    button->setIcon(icons::icon(kind, Qt::white, theme::disabled(Qt::white)));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(40, 40);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    return button;
}

QPushButton* textButton(const QString& text, const QString& label, const QColor& color, const QColor& disabled)
{
    auto* button = new QPushButton(text);
    screens::setSemanticsLabel(button, label);
    button->setFlat(true);
    // The colours go in as #AARRGGBB, so a translucent disabled colour keeps its alpha in the
    // style sheet.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 16pt; border: none; padding: 8px 16px; "
                                         "background: transparent; } QPushButton:disabled { color: %2; }")
                              .arg(color.name(QColor::HexArgb), disabled.name(QColor::HexArgb)));
    return button;
}

QToolButton* menuButton(icons::Kind kind, const QString& caption, const QString& label, const QColor& color)
{
    auto* button = new QToolButton;
    screens::setSemanticsLabel(button, label);
    button->setText(caption);
    button->setIcon(icons::icon(kind, color, theme::disabled(color), 28));
    button->setIconSize(QSize(28, 28));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }"
                                         "QToolButton:disabled { color: %2; }")
                              .arg(color.name(QColor::HexArgb), theme::disabled(color).name(QColor::HexArgb)));
    return button;
}

} // namespace

VideoEditorPage::VideoEditorPage(const QString& path, QWidget* parent)
    : VideoEditorPage(path, Options {}, parent)
{
}

VideoEditorPage::VideoEditorPage(const QString& path, Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("video_editor_page"));
    // Each option left empty gets a default: the shared processor, a QtEditorPlayer per file, the
    // storage plugin's free-byte count, and a PreferenceLocalStorage kept in m_ownStorage for the
    // page's lifetime.
    if (m_options.processor == nullptr) {
        m_options.processor = &MediaProcessor::instance();
    }
    if (!m_options.makePlayer) {
        m_options.makePlayer = [](const QString& file) { return std::make_unique<QtEditorPlayer>(file); };
    }
    if (!m_options.freeBytes) {
        m_options.freeBytes = [] { return app_plugins::storage_utility::getFreeBytes(); };
    }
    if (m_options.storage == nullptr) {
        m_ownStorage = std::make_unique<PreferenceLocalStorage>();
        m_options.storage = m_ownStorage.get();
    }
    // The dialogs need this widget to find the navigator they are shown over.
    m_dialogs = std::make_unique<NavigatorVideoEditorDialogs>(this);

    VideoEditorPageState::Dependencies deps;
    deps.processor = m_options.processor;
    deps.dialogs = m_dialogs.get();
    deps.makePlayer = m_options.makePlayer;
    deps.freeBytes = m_options.freeBytes;
    deps.close = [this](std::optional<VideoEditorResult> result) {
        // The route is ending: the timeline leaves the player alone from here on.
        if (m_sync != nullptr) {
            m_sync->setPlayer(nullptr);
        }
        emit closeRequested(std::move(result));
    };
    // The state is a child of the page, but the destructor deletes it explicitly, last.
    m_state = new VideoEditorPageState(path, std::move(deps), this);

    TimelineSync::Inputs inputs;
    inputs.timeline = &m_state->timelineNotifier();
    inputs.scrollGroup = &m_state->scrollGroup();
    inputs.position = &m_state->positionNotifier();
    // The step is read through a lambda on each call, so the sync always sees the state's current
    // entity after an edit.
    inputs.step = [this]() -> const VideoEntity& { return m_state->videoEntity(); };
    inputs.select = [this](int clip) { m_state->selectClip(clip); };
    inputs.unselect = [this] { m_state->unselect(); };
    m_sync = new TimelineSync(std::move(inputs), this);
    // The strip starts with the entity as it is now; refresh passes every later one in through
    // setStep.
    m_strip = new ThumbnailStripState(m_state->timelineNotifier(), *m_options.processor, m_state->videoEntity(), this);
    m_hint = new OnboardingHintState(*m_options.storage, this);

    // build uses m_sync, m_strip and m_hint for the timeline view and the tooltip, so it has to
    // come after them.
    build();
    connect(m_state, &VideoEditorPageState::changed, this, [this] { refresh(); });
    connect(m_state, &VideoEditorPageState::playerChanged, this, [this] { attachPlayer(); });
    connect(m_state, &VideoEditorPageState::menuAnimation, this, [this](bool open) { animateMenu(open); });
    // Refresh also runs on every position change, so the time label and the hint follow the
    // playhead.
    m_positionListener = m_state->positionNotifier().addListener([this] { refresh(); });
    // The hint is loaded before the state starts; the bubble itself waits for the first show
    // event.
    m_hint->load();
    m_state->start();
}

VideoEditorPage::~VideoEditorPage()
{
    // Left to Qt, the children would go in the order they were made, the page state first, and every
    // widget that reads it or listens to its value holders would then touch freed memory. So the
    // order is explicit: nothing of the page hears from the state any more, the animation and the
    // widgets go, then the objects between them and the state, and the state last.
    m_state->disconnect(this);
    // There may be no player yet, or none any more.
    if (auto* player = m_state->player()) {
        player->disconnect(this);
    }
    m_state->positionNotifier().removeListener(m_positionListener);
    m_videoBox->removeEventFilter(this);
    delete m_menuAnimation;
    // Only direct child widgets are collected, and into a list made before deleting, so nothing
    // changes under the loop. Non-widget children such as the state are left for the lines below.
    const auto widgets = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(widgets);
    // m_sync is set to null as it is deleted; the close callback given to the state checks for
    // that before using it.
    delete std::exchange(m_sync, nullptr);
    delete m_strip;
    delete m_hint;
    // The state goes last, after everything that reads its holders or listens to them.
    delete m_state;
}

void VideoEditorPage::build()
{
    // The page fills its own background with the theme colour and draws text in white.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme::background());
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* appBar = new QHBoxLayout;
    appBar->setContentsMargins(8, 4, 8, 4);
    m_cancel = textButton(translate(QStringLiteral("editor__cancel")), QStringLiteral("editor__cancel_button"),
        Qt::white, theme::disabled(Qt::white));
    m_save = textButton(translate(QStringLiteral("editor__save")), QStringLiteral("editor__save_button"),
        theme::primary(), theme::disabled(theme::primary()));
    appBar->addWidget(m_cancel);
    appBar->addStretch();
    appBar->addWidget(m_save);
    column->addLayout(appBar);

    m_videoBox = new QWidget;
    m_videoBox->setObjectName(QStringLiteral("video_editor_page__video"));
    m_videoBox->setAutoFillBackground(true);
    QPalette black = m_videoBox->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_videoBox->setPalette(black);
    m_videoBox->setMinimumHeight(90);
    // With stretch 1, the video box takes all the height the other rows leave.
    m_videoBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The box changes size with the page and at every step of the editing menu's animation; the
    // picture follows each time.
    m_videoBox->installEventFilter(this);
    column->addWidget(m_videoBox, 1);

    auto* controlBar = new QHBoxLayout;
    controlBar->setContentsMargins(16, 0, 8, 0);
    m_time = new QLabel;
    m_time->setObjectName(QStringLiteral("video_control_bar__time"));
    m_time->setStyleSheet(QStringLiteral("color: white;"));
    m_play = iconButton(icons::Kind::play, QStringLiteral("video_control_bar__play_button"));
    m_undo = iconButton(icons::Kind::undo, QStringLiteral("video_control_bar__undo_button"));
    m_redo = iconButton(icons::Kind::redo, QStringLiteral("video_control_bar__redo_button"));
    // The time label and the undo and redo group each take stretch 1, so the play button stays
    // centred between them.
    controlBar->addWidget(m_time, 1);
    controlBar->addWidget(m_play);
    auto* right = new QHBoxLayout;
    right->addStretch();
    right->addWidget(m_undo);
    right->addWidget(m_redo);
    controlBar->addLayout(right, 1);
    column->addLayout(controlBar);

    m_timelineView = new SynchronizedVideoTimeline(m_sync, m_strip);
    column->addWidget(m_timelineView);
    column->addSpacing(16);
    // Below the zoom indicator sit a fixed spacing and m_menuGap. The gap shrinks from 12 to 0 as
    // the menu opens, so at full open the menu takes 100 px while the video box gives up only 88
    // px.
    column->addWidget(new VideoTimelineZoomIndicator(m_state->timelineNotifier()));
    column->addSpacing(kMenuGap);
    m_menuGap = new QWidget;
    m_menuGap->setFixedHeight(kMenuGap);
    column->addWidget(m_menuGap);

    m_menu = new QWidget;
    m_menu->setObjectName(QStringLiteral("video_editing_menu"));
    // The menu starts closed, at height 0; from then on only the animation sets its height.
    m_menu->setFixedHeight(0);
    // Folded away, its buttons are out of sight and so no Tab stops.
    m_menu->hide();
    auto* menuColumn = new QVBoxLayout(m_menu);
    menuColumn->setContentsMargins(8, 0, 8, 8);
    menuColumn->setSpacing(0);
    auto* menuTop = new QHBoxLayout;
    auto* back = iconButton(icons::Kind::chevronLeft, QStringLiteral("video_editing_menu__unselect_button"));
    auto* title = new QLabel(translate(QStringLiteral("editor__video_editing_menu__title")));
    screens::setSemanticsLabel(title, QStringLiteral("editor__video_editing_menu__title"));
    title->setStyleSheet(QStringLiteral("color: white;"));
    title->setAlignment(Qt::AlignCenter);
    menuTop->addWidget(back);
    menuTop->addWidget(title, 1);
    // A spacing as wide as the 40 px back button keeps the title centred.
    menuTop->addSpacing(40);
    menuColumn->addLayout(menuTop);
    auto* menuButtons = new QHBoxLayout;
    m_split
        = menuButton(icons::Kind::split, translate(QStringLiteral("editor__video_editing_menu__split_button_caption")),
            QStringLiteral("editor__video_editing_menu__split_button"), Qt::white);
    m_delete
        = menuButton(icons::Kind::trash, translate(QStringLiteral("editor__video_editing_menu__delete_button_caption")),
            QStringLiteral("editor__video_editing_menu__delete_button"), theme::error());
    menuButtons->addStretch();
    menuButtons->addWidget(m_split);
    menuButtons->addStretch();
    menuButtons->addWidget(m_delete);
    menuButtons->addStretch();
    menuColumn->addLayout(menuButtons);
    column->addWidget(m_menu);

    // One animation from 0 to 1 serves both ways; animateMenu sets its direction and its duration.
    m_menuAnimation = new QVariantAnimation(this);
    m_menuAnimation->setDuration(kMenuOpenMs);
    m_menuAnimation->setStartValue(0.0);
    m_menuAnimation->setEndValue(1.0);
    m_menuAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_menuAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Example: t = 0.5 gives a 50 px menu and a 6 px gap. The menu is hidden only when its
        // height drops to 0 px.
        const double t = value.toDouble();
        const int height = int(kMenuHeight * t);
        m_menu->setFixedHeight(height);
        m_menu->setVisible(height > 0);
        m_menuGap->setFixedHeight(int(kMenuGap * (1 - t)));
    });

    m_tooltip = new UserOnboardingTooltip(m_hint, this);

    // A video the user cannot see whole does not go on playing.
    auto* visibility = new screens::VisibilityDetector(m_videoBox);
    connect(visibility, &screens::VisibilityDetector::visibilityChanged, this, [this](double fraction) {
        // It pauses only while part of the box is out of sight and a player is ready; becoming
        // fully visible again does not resume playback.
        if (fraction < 1 && m_state->isPlayerReady()) {
            m_state->player()->pause();
        }
    });

    connect(m_cancel, &QPushButton::clicked, m_state, &VideoEditorPageState::cancel);
    connect(m_save, &QPushButton::clicked, m_state, &VideoEditorPageState::save);
    connect(m_play, &QPushButton::clicked, m_state, &VideoEditorPageState::togglePlay);
    connect(m_undo, &QPushButton::clicked, m_state, &VideoEditorPageState::undo);
    connect(m_redo, &QPushButton::clicked, m_state, &VideoEditorPageState::redo);
    connect(back, &QPushButton::clicked, m_state, &VideoEditorPageState::unselect);
    connect(m_split, &QToolButton::clicked, m_state, &VideoEditorPageState::split);
    connect(m_delete, &QToolButton::clicked, m_state, [this] { m_state->deleteSelectedClip(); });
}

void VideoEditorPage::animateMenu(bool open)
{
    const auto direction = open ? QAbstractAnimation::Forward : QAbstractAnimation::Backward;
    const bool running = m_menuAnimation->state() == QAbstractAnimation::Running;
    // progress is a fraction of the current duration, measured before the duration changes, so
    // switching between the 250 ms open and the 200 ms close keeps the menu's height.
    const double progress = double(m_menuAnimation->currentTime()) / m_menuAnimation->duration();
    // Already on its way there, or there: another clip selected while the menu is open leaves it
    // open instead of collapsing and reopening it.
    if (running ? m_menuAnimation->direction() == direction : progress == (open ? 1.0 : 0.0)) {
        return;
    }
    // A start from stopped begins at the far end of its direction; the menu goes on from where it
    // is instead.
    m_menuAnimation->stop();
    m_menuAnimation->setDirection(direction);
    m_menuAnimation->setDuration(open ? kMenuOpenMs : kMenuCloseMs);
    m_menuAnimation->start();
    // Example: closing at 125 ms of a 250 ms opening gives progress 0.5; running backward over 200
    // ms, it continues from 100 ms, the same point on the curve.
    m_menuAnimation->setCurrentTime(int(progress * m_menuAnimation->duration()));
}

void VideoEditorPage::attachPlayer()
{
    auto* player = m_state->player();
    // The sync follows the new player, or lets go of it when there is none.
    m_sync->setPlayer(player);
    if (player != nullptr) {
        if (auto* view = player->view()) {
            // The player's view is placed in the video box by hand, through layoutVideo, and not
            // by a layout.
            view->setParent(m_videoBox);
            view->show();
        }
        // Every change of the player refreshes the controls and lays the video out again, since
        // videoSize feeds layoutVideo.
        connect(player, &EditorPlayer::valueChanged, this, [this] {
            refresh();
            layoutVideo();
        });
    }
    layoutVideo();
    refresh();
}

void VideoEditorPage::layoutVideo()
{
    auto* player = m_state->player();
    auto* view = player != nullptr ? player->view() : nullptr;
    if (view == nullptr) {
        return;
    }
    // A 16:9 box as wide as the page, or as high as the rows below leave; the video fitted inside.
    const QSizeF area = screens::VideoView::fittedSize(QSizeF(m_videoBox->size()), 16.0 / 9.0);
    const QSize video = player->videoSize();
    const QSizeF fitted
        = video.isEmpty() ? area : screens::VideoView::fittedSize(area, double(video.width()) / double(video.height()));
    view->setGeometry(QRect(
        QPoint(int((m_videoBox->width() - fitted.width()) / 2), int((m_videoBox->height() - fitted.height()) / 2)),
        fitted.toSize()));
}

void VideoEditorPage::placeHint()
{
    // The thumbnails start under the middle of the strip, not at its left edge: on a wide window the
    // strip's left part is empty. The bubble points at the thumbnails that are on screen.
    auto* strip = m_timelineView->strip();
    // The anchor is the strip's rectangle in page coordinates, starting at the thumbnail row's top
    // (VideoThumbnailBar::kTop).
    QRect anchor = strip->geometry().translated(m_timelineView->pos()).adjusted(0, VideoThumbnailBar::kTop, 0, 0);
    const auto& timeline = m_state->timelineNotifier().value();
    // first and last are the x positions of time 0 and of the video's end, clamped to the strip's
    // width.
    const double first = std::max(0.0, strip->xOf(0));
    const double last = std::min(double(strip->width()),
        strip->xOf(timeline.millisecondsToScrollOffset(wholeMilliseconds(timeline.videoDuration))));
    // When none of the video is on screen (last is not past first), the whole strip stays the
    // anchor.
    if (last > first) {
        anchor.setLeft(anchor.left() + int(first));
        anchor.setWidth(int(last - first));
    }
    m_tooltip->placeAbove(anchor);
}

void VideoEditorPage::refresh()
{
    const auto& state = *m_state;
    // Every refresh hands the strip the state's current step.
    m_strip->setStep(state.videoEntity());
    m_save->setEnabled(state.canSave());
    m_undo->setEnabled(state.canUndo());
    m_redo->setEnabled(state.canRedo());
    m_play->setEnabled(state.isPlayerReady());
    // Each use of the player is guarded by isPlayerReady.
    const bool playing = state.isPlayerReady() && state.player()->isPlaying();
    m_play->setIcon(
        icons::icon(playing ? icons::Kind::pause : icons::Kind::play, Qt::white, theme::disabled(Qt::white)));
    const Duration duration = state.isPlayerReady() ? state.player()->duration() : Duration {};
    // Until a player is ready, the total part shows a default Duration.
    m_time->setText(toMMSS(m_state->positionNotifier().value()) + QLatin1Char('/') + toMMSS(duration));
    m_split->setEnabled(state.canSplit());
    m_delete->setEnabled(state.canDelete());
    // The video's length sets where the thumbnails end.
    if (m_tooltip->isVisible()) {
        placeHint();
    }
}

void VideoEditorPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show schedules the hint; later shows leave it as it is.
    if (!m_started) {
        m_started = true;
        // After the first frame, so the bubble finds the strip where it is drawn.
        QTimer::singleShot(0, this, [this] {
            placeHint();
            m_hint->show();
        });
    }
}

bool VideoEditorPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_videoBox && event->type() == QEvent::Resize) {
        // The view's place depends on the box's size, so each resize of the box lays it out again.
        layoutVideo();
    }
    return QWidget::eventFilter(watched, event);
}

void VideoEditorPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize moves the strip, so a visible bubble is placed again.
    if (m_tooltip->isVisible()) {
        placeHint();
    }
}

} // namespace vandrel::timeline_editor
