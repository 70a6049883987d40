/*
 * Builds the recording screen as a stack of four full-size pages (a black page, the cancel
 * question, a busy page and the recording view) and keeps it in step with a
 * CameraPreviewController that the page creates as its child. Button presses and the cancel answer
 * go straight to the controller, and the controller's notifier sends each new CameraState back to
 * render. Render picks the page, sets each control's visibility, enabled state and icon, and then
 * lays the controls out again. The first show schedules the controller's opening, and the
 * controller's finished signal pops this page's route with its result.
 */
#include "app/recorder/camera_preview_page.h"

#include "app/recorder/busy_indicator.h"
#include "app/recorder/camera_preview_view.h"
#include "app/recorder/cancel_confirm_view.h"
#include "app/recorder/dialog_utils.h"
#include "app/recorder/localized.h"
#include "app/recorder/record_button.h"
#include "app/recorder/recorder_icons.h"
#include "app/recorder/recorder_semantics.h"
#include "app/recorder/snack_bar.h"
#include "app/recorder/time_indicator.h"
#include "platform/engine/navigation/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace vandrel::recorder {

namespace {

constexpr int kIcon = 28;
constexpr int kMargin = 20;

// Makes a round 48×48 button, with a 24px radius on a 48px square, that shows a kIcon-sized icon
// on a translucent dark disc. NoFocus keeps keyboard focus off the overlay buttons.
QPushButton* iconButton(QWidget* parent, const QString& label)
{
    auto* button = new QPushButton(parent);
    setSemanticsLabel(button, label);
    button->setFlat(true);
    button->setFixedSize(48, 48);
    button->setIconSize(QSize(kIcon, kIcon));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: rgba(0, 0, 0, 60); "
                                         "border-radius: 24px; }"));
    return button;
}

// A plain QWidget paints nothing by itself; autoFillBackground with a black Window colour makes it
// fill its whole area black.
QWidget* blackPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::black);
    page->setPalette(palette);
    return page;
}

// A white card with a busy indicator and a text, centred over the recording view.
QWidget* busyCard(QWidget* parent, const QString& name, const QString& key, QSize size)
{
    // The stylesheet targets the card by its object name, for example "#recorder__saving_card", so
    // the white rounded background stays on the card and does not spread to the label inside it.
    // WA_StyledBackground is needed for a plain QWidget to paint that background at all.
    auto* card = new QWidget(parent);
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 10px; }").arg(name));
    card->setFixedSize(size);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(24, 0, 24, 0);
    row->setSpacing(18);
    row->addWidget(new BusyIndicator(QColor(0x1e, 0x6f, 0xf1), card));
    // The key is used twice: once to look up the shown text and once as the label's object name.
    auto* text = new QLabel(Localized::string(key), card);
    text->setObjectName(key);
    text->setStyleSheet(QStringLiteral("color: black; font-size: 16px;"));
    row->addWidget(text, 1);
    // The card starts hidden; render shows it only while the matching state flag is set.
    card->hide();
    return card;
}

} // namespace

// Uses the platform that RecorderPlatform::current() returns; the second constructor takes the
// platform as an argument.
CameraPreviewPage::CameraPreviewPage(QWidget* parent)
    : CameraPreviewPage(RecorderPlatform::current(), parent)
{
}

CameraPreviewPage::CameraPreviewPage(RecorderPlatform platform, QWidget* parent)
    : QWidget(parent)
    , m_controller(new CameraPreviewController(std::move(platform), this))
{
    setObjectName(QStringLiteral("camera_preview_page"));
    // The pages switch inside a holder of their own: a switch raises the new page over its
    // siblings, so the message bar, a sibling of the holder, stays above whichever page shows.
    auto* pages = new QWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pages);
    // The stack holds four pages and shows one at a time; render chooses which one through
    // setCurrentWidget.
    m_stack = new QStackedLayout(pages);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_black = blackPage(pages);
    m_black->setObjectName(QStringLiteral("recorder__black"));
    m_busy = blackPage(pages);
    m_busy->setObjectName(QStringLiteral("recorder__opening"));
    auto* busyLayout = new QVBoxLayout(m_busy);
    busyLayout->addWidget(new BusyIndicator(Qt::white, m_busy), 0, Qt::AlignCenter);
    m_cancelConfirm = new CancelConfirmView(pages);

    m_recordingView = blackPage(pages);
    m_recordingView->setObjectName(QStringLiteral("recorder__recording_view"));
    m_preview = new CameraPreviewView(m_recordingView);
    m_switchCamera = iconButton(m_recordingView, QStringLiteral("SwitchCameraButton"));
    m_flash = iconButton(m_recordingView, QStringLiteral("FlashButton"));
    m_close = iconButton(m_recordingView, QStringLiteral("CloseButton"));
    m_close->setIcon(icons::close(kIcon, Qt::white));
    m_done = iconButton(m_recordingView, QStringLiteral("DoneButton"));
    m_record = new RecordButton(m_recordingView);
    setSemanticsLabel(m_record, QStringLiteral("RecordButton"));
    m_timeIndicator = new TimeIndicator(m_recordingView);
    setSemanticsLabel(m_timeIndicator, QStringLiteral("RecordTimeIndicator"));
    m_savingCard = busyCard(m_recordingView, QStringLiteral("recorder__saving_card"),
        QStringLiteral("recorder__saving_video"), QSize(300, 100));
    m_waitingCard = busyCard(m_recordingView, QStringLiteral("recorder__waiting_card"),
        QStringLiteral("recorder__please_wait"), QSize(280, 100));
    m_snackBar = new SnackBar(this);

    // QStackedLayout makes the first page added current, so the black page shows until the render
    // call at the end of the constructor picks the real one.
    for (QWidget* page : std::initializer_list<QWidget*> { m_black, m_cancelConfirm, m_busy, m_recordingView }) {
        m_stack->addWidget(page);
    }

    connect(m_record, &QAbstractButton::clicked, m_controller, &CameraPreviewController::pressRecord);
    connect(m_done, &QAbstractButton::clicked, m_controller, &CameraPreviewController::pressDone);
    connect(m_flash, &QAbstractButton::clicked, m_controller, &CameraPreviewController::pressFlash);
    connect(m_switchCamera, &QAbstractButton::clicked, m_controller, &CameraPreviewController::pressSwitchCamera);
    connect(m_close, &QAbstractButton::clicked, m_controller, &CameraPreviewController::pressClose);
    connect(m_cancelConfirm, &CancelConfirmView::answered, m_controller, &CameraPreviewController::answerCancelConfirm);
    // Each replaced record reaches render, so the screen only ever changes through state changes
    // or a controller swap.
    connect(&m_controller->notifier(), &CameraStateNotifier::stateChanged, this, &CameraPreviewPage::render);
    connect(m_controller, &CameraPreviewController::blinkingChanged, m_timeIndicator, &TimeIndicator::setBlinking);
    connect(m_controller, &CameraPreviewController::snackBar, this, &CameraPreviewPage::showSnackBar);
    // A new camera controller does not change the record, so the page renders again here to hand
    // the new controller to the preview.
    connect(m_controller, &CameraPreviewController::cameraControllerChanged, this,
        [this] { render(m_controller->state()); });
    connect(m_controller, &CameraPreviewController::finished, this, &CameraPreviewPage::finish);
    // The presenter can outlive the page. The QPointer turns a deleted page into a plain "false"
    // answer instead of showing a dialog on a dead widget.
    m_controller->setDialogPresenter([page = QPointer(this)](RecorderDialog dialog) -> QCoro::Task<bool> {
        if (!page) {
            co_return false;
        }
        co_return co_await DialogUtils::show(page, dialog);
    });
    // Renders the default record once, so the widgets match the state before the controller
    // changes anything.
    render(m_controller->state());
}

CameraPreviewPage::~CameraPreviewPage() = default;

void CameraPreviewPage::requestBack()
{
    m_controller->pressClose();
}

void CameraPreviewPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // m_opened makes a later hide and show leave the opening alone, so the opening steps run once
    // per page.
    if (!m_opened) {
        m_opened = true;
        // After the first frame, as the screen's opening steps expect.
        QTimer::singleShot(0, m_controller, [controller = m_controller] { controller->startOpening(); });
    }
}

void CameraPreviewPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

// Places everything by the page's own size, because the recording view fills the page through the
// zero-margin layouts. For an 800×480 page, the switch button sits at x=732, the flash button at
// 732−12−48=672, close at (20,20) and done at (732,412). The record button is centred vertically,
// 28px in from the right edge.
void CameraPreviewPage::layoutControls()
{
    const QSize area = size();
    m_preview->setGeometry(QRect(QPoint(0, 0), area));
    m_switchCamera->move(area.width() - kMargin - m_switchCamera->width(), kMargin);
    m_flash->move(m_switchCamera->x() - 12 - m_flash->width(), kMargin);
    m_close->move(kMargin, kMargin);
    m_record->move(area.width() - kMargin - 8 - m_record->width(), (area.height() - m_record->height()) / 2);
    m_done->move(area.width() - kMargin - m_done->width(), area.height() - kMargin - m_done->height());
    // The time text can change between renders, so the indicator is resized to its text before it
    // is centred.
    m_timeIndicator->adjustSize();
    m_timeIndicator->move((area.width() - m_timeIndicator->width()) / 2, kMargin);
    m_savingCard->move((area.width() - m_savingCard->width()) / 2, (area.height() - m_savingCard->height()) / 2);
    m_waitingCard->move((area.width() - m_waitingCard->width()) / 2, (area.height() - m_waitingCard->height()) / 2);
    // The snack bar is a child of the page and not of the recording view, so it is placed through
    // its own method.
    m_snackBar->place();
}

void CameraPreviewPage::render(const CameraState& state)
{
    // The page is chosen in priority order: dispose, then the cancel question, then the busy page
    // until the camera is initialised, then the recording view. A record with both
    // isShowCancelConfirm and !isCameraInit therefore shows the question.
    if (state.isDispose) {
        m_stack->setCurrentWidget(m_black);
    } else if (state.isShowCancelConfirm) {
        // Texts are refreshed just before the question shows, so it uses the current language.
        m_cancelConfirm->retranslate();
        m_stack->setCurrentWidget(m_cancelConfirm);
    } else if (!state.isCameraInit) {
        m_stack->setCurrentWidget(m_busy);
    } else {
        m_stack->setCurrentWidget(m_recordingView);
    }

    // May be null; the preview then draws plain black.
    auto* camera = m_controller->cameraController();
    const bool mirrored = camera != nullptr && camera->description().name.contains(QStringLiteral("Rear"));
    m_preview->setController(camera, mirrored);

    const bool recording = state.recordStatus == RecordStatus::recording;
    const auto& cameras = m_controller->cameras();
    // An index past the end of the camera list counts as not front, so the non-front switch icon
    // is drawn.
    const bool front = state.currentCameraIndex < cameras.size()
        && cameras.at(state.currentCameraIndex).lensDirection == platform::CameraLensDirection::front;
    m_switchCamera->setVisible(state.isShowSwitchCameraBtn);
    m_switchCamera->setEnabled(state.isSwitchCameraBtnEnabled);
    // A disabled switch button gets a grey icon; an enabled one gets a white icon.
    m_switchCamera->setIcon(icons::switchCamera(
        kIcon, state.isSwitchCameraBtnEnabled ? QColor(Qt::white) : QColor(0x9e, 0x9e, 0x9e), front));
    m_flash->setVisible(state.isShowFlashBtn);
    m_flash->setEnabled(state.isFlashBtnEnable);
    m_flash->setIcon(icons::flash(kIcon, Qt::white, state.isFlashOn));
    // While recording, both close and done are hidden, whatever the state's show flags say.
    m_close->setVisible(!recording);
    m_record->setEnabled(state.isRecordBtnEnabled);
    m_record->setStatus(state.recordStatus);
    m_done->setVisible(state.isShowDoneBtn && !recording);
    m_done->setEnabled(state.isDoneBtnEnabled);
    m_done->setIcon(icons::check(kIcon, state.isDoneBtnEnabled ? QColor(0x43, 0xa0, 0x47) : QColor(0x9e, 0x9e, 0x9e)));
    m_timeIndicator->setVisible(state.isShowTimeIndicator);
    m_timeIndicator->setTime(state.recordingTimeString);
    m_timeIndicator->setTimeLeft(state.recordingTimeLeftString, state.isShowTimeLeftString);
    // The time indicator blinks only while recording, even if the controller reports blinking at
    // other times.
    m_timeIndicator->setBlinking(m_controller->isBlinking() && recording);
    m_savingCard->setVisible(state.isSavingVideo);
    m_waitingCard->setVisible(state.isShowWaitingDialog);
    // Raising keeps both cards above the preview and the buttons. The waiting card is raised last,
    // so it stays on top when both cards show.
    m_savingCard->raise();
    m_waitingCard->raise();
    // A note that stays does so until the user records.
    if (recording) {
        m_snackBar->dropLasting();
    }
    // Visibility and the time text may have changed sizes, so positions are worked out again on
    // every render.
    layoutControls();
}

void CameraPreviewPage::showSnackBar(const QString& message, SnackBarDuration duration)
{
    m_snackBar->present(message, duration);
}

void CameraPreviewPage::finish(const std::optional<RecorderResult>& result)
{
    // With no navigator, or a navigator that cannot pop, the result is dropped and the page stays
    // where it is.
    auto* navigator = engine::Navigator::of(this);
    if (navigator != nullptr && navigator->canPop()) {
        // An empty result is passed as an invalid QVariant; a present one is wrapped whole.
        navigator->popRoute(this, result ? QVariant::fromValue(*result) : QVariant());
    }
}

} // namespace vandrel::recorder
