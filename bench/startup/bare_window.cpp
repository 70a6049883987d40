// The yardsticks for the program's start-up: one window of the program's size and nothing else;
// and, built a second time, the same window after loading what the program loads before its first
// frame: the Qt modules it links (Widgets, Network, Multimedia, D-Bus), both message buses, the
// network-information back-end and the image-format plug-ins of a decoded picture. QtWebEngine is
// not among them: the program loads it only when single sign-on opens its window.

#include <QApplication>
#include <QWidget>

#ifdef BARE_WITH_PROGRAM_MODULES
#include <QBuffer>
#include <QDBusConnection>
#include <QImage>
#include <QMediaDevices>
#include <QNetworkInformation>
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
#ifdef BARE_WITH_PROGRAM_MODULES
    // Linked and initialised, not used: the program opens no camera before its first frame.
    Q_UNUSED(QMediaDevices::staticMetaObject.className());
    // The program connects to both buses before its first frame (keep-awake, power and theme
    // notifications); without a session bus, the connection attempt is part of what it pays.
    Q_UNUSED(QDBusConnection::sessionBus().isConnected());
    Q_UNUSED(QDBusConnection::systemBus().isConnected());
    QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QByteArray picture;
    QBuffer buffer(&picture);
    buffer.open(QIODevice::WriteOnly);
    QImage(16, 16, QImage::Format_RGB32).save(&buffer, "JPG");
    Q_UNUSED(QImage::fromData(picture));
#endif
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(960, 540);
    window.show();
    return app.exec();
}
