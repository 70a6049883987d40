/*
 * Shows the splash page, a logo and translated slogan on a coloured background, and drives the
 * start-up. The constructor builds the view and gives the state a callback that opens an
 * UpdateProgressDialog. It then schedules run for the next event-loop turn. run awaits
 * SplashState::startUp and loops on the offline outcome through a retry dialog and restoreSession.
 * It then shows the new-version dialog or replaces this route with home or the login page. run and
 * showNewVersionDialog hold a QPointer to the page and stop if it was destroyed during a wait.
 */
#include "app/screens/splash/splash_page.h"

#include "app/screens/login/home_route.h"
#include "app/screens/login/login_email_page.h"
#include "app/screens/splash/update_progress_dialog.h"
#include "app/services/localization/localization.h"
#include "app/views/common/message_dialog.h"
#include "app/views/common/semantics.h"
#include "platform/engine/navigation/navigator.h"

#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace vandrel::screens {

using services::translate;

SplashPage::SplashPage(SplashPlatform platform, QWidget* parent)
    : QWidget(parent)
    , m_urlLauncher(platform.urlLauncher)
{
    m_state = std::make_unique<SplashState>(std::move(platform));
    setObjectName(QStringLiteral("splash_page"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x1e, 0x6f, 0xf1));
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(24);
    layout->addStretch(1);
    auto* logo = new QLabel;
    // Named as the PNG it is, with detection off: a reader left to detect the format loads every
    // image-format plug-in to ask whether one claims the file, before the first frame is shown.
    QImageReader logoReader(QStringLiteral(":/assets/splash_logo.png"), "png");
    logoReader.setAutoDetectImageFormat(false);
    // A failed read yields a null image and so an empty pixmap, not an error.
    logo->setPixmap(QPixmap::fromImage(logoReader.read()));
    setSemanticsLabel(logo, QStringLiteral("splash_page__logo"));
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    auto* slogan = new QLabel;
    // Plain text, so a translated slogan is never read as rich text.
    slogan->setTextFormat(Qt::PlainText);
    slogan->setText(translate(QStringLiteral("splash_page__app_slogan")));
    QFont font = slogan->font();
    font.setPixelSize(22);
    slogan->setFont(font);
    QPalette sloganPalette = slogan->palette();
    sloganPalette.setColor(QPalette::WindowText, Qt::white);
    slogan->setPalette(sloganPalette);
    setSemanticsLabel(slogan, QStringLiteral("splash_page__app_slogan"));
    layout->addWidget(slogan, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // Called once per update run, so each run gets a new dialog bound to that run's notifier.
    m_state->setProgressDialogOpener([this](std::shared_ptr<SplashState::ProgressNotifier> notifier) {
        // The retry callback can outlive the page, so it calls updatePress only while the page
        // still exists.
        QPointer<SplashPage> page = this;
        UpdateProgressDialog(
            this, std::move(notifier),
            [page] {
                if (page != nullptr) {
                    page->m_state->updatePress();
                }
            },
            m_urlLauncher)
            .show();
    });

    // After the first frame: the page is seen before any wait begins.
    QTimer::singleShot(0, this, [this] { run(); });
}

SplashPage::~SplashPage() = default;

// Each await can outlast the page; every check of self comes before m_state or this is used again.
QCoro::Task<> SplashPage::run()
{
    QPointer<SplashPage> self = this;
    auto outcome = co_await m_state->startUp();
    // Repeats until the outcome is not offline or the page is gone; each pass waits for the single
    // Retry button.
    while (self != nullptr && outcome == SplashOutcome::offline) {
        // Nothing of the stored session was thrown away; the user decides when to try again.
        const QString message = translate(QStringLiteral("error_202_network_failed"));
        const std::optional<QString> noCancel;
        const QString retry = translate(QStringLiteral("splash_page__retry_button_caption"));
        // An empty optional is passed for the cancel caption, with Retry as the only caption
        // given.
        co_await MessageDialog::show(this, message, QStringLiteral("Error 202"), noCancel, retry);
        if (self == nullptr) {
            co_return;
        }
        outcome = co_await m_state->restoreSession();
    }
    if (self == nullptr) {
        co_return;
    }
    switch (outcome) {
    case SplashOutcome::blocked:
        co_await showNewVersionDialog();
        break;
    case SplashOutcome::home:
        leaveFor(createHomePage());
        break;
    case SplashOutcome::login:
    // Unreachable in practice: the loop above ends only on another outcome or a vanished page,
    // which returned at 329.
    case SplashOutcome::offline:
        leaveFor(new LoginEmailPage());
        break;
    }
}

QCoro::Task<> SplashPage::showNewVersionDialog()
{
    QPointer<SplashPage> self = this;
    const QString message = translate(QStringLiteral("splash_page__new_version_dialog_message"));
    const QString title = translate(QStringLiteral("splash_page__new_version_dialog_title"));
    const std::optional<QString> noCancel;
    const QString update = translate(QStringLiteral("splash_page__new_version_dialog_button_caption"));
    // The update starts only once the user has pressed the dialog's button.
    co_await MessageDialog::show(this, message, title, noCancel, update);
    // Only now is the dialog's route gone, so the progress dialog is the topmost one.
    if (self != nullptr) {
        m_state->updatePress();
    }
}

// With no navigator the new page would have no owner, so it is deleted here.
void SplashPage::leaveFor(QWidget* page)
{
    if (auto* navigator = engine::Navigator::of(this)) {
        navigator->replaceRoute(page);
    } else {
        delete page;
    }
}

} // namespace vandrel::screens
