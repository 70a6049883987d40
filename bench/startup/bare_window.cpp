// The yardstick for the program's start-up: one window of the program's size and nothing else;
// built a second time with the multimedia and web-engine libraries loaded and initialised, as a
// program that offers recording and a web sign-in would have them.

#include <QApplication>
#include <QWidget>

#ifdef BARE_WITH_MEDIA
#include <QCameraDevice>
#include <QMediaDevices>
#include <QWebEngineProfile>
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
#ifdef BARE_WITH_MEDIA
    const auto cameras = QMediaDevices::videoInputs();
    Q_UNUSED(cameras);
    Q_UNUSED(QWebEngineProfile::defaultProfile());
#endif
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(960, 540);
    window.show();
    return app.exec();
}
