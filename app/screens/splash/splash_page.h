#pragma once

#include "app/screens/splash/splash_state.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

namespace vandrel::screens {

// The first page: the logo and slogan over the start-up sequence, which ends on home or on the
// e-mail login page; a build that is too old stays here behind the new-version dialog.
class SplashPage : public QWidget {
    Q_OBJECT
public:
    explicit SplashPage(SplashPlatform platform = SplashPlatform::forProgram(), QWidget* parent = nullptr);
    ~SplashPage() override;

    SplashState& state() { return *m_state; }

private:
    QCoro::Task<> run();
    QCoro::Task<> showNewVersionDialog();
    void leaveFor(QWidget* page);

    std::unique_ptr<SplashState> m_state;
    std::shared_ptr<platform::UrlLauncher> m_urlLauncher;
};

} // namespace vandrel::screens
