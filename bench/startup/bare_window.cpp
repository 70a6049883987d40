// The yardsticks for the program's start-up: one window of the program's size and nothing else;
// and, built a second time, the same window after loading what the program loads before its first
// frame: the Qt modules it links (Widgets, Network, Multimedia, D-Bus), both message buses, the
// network-information back-end, and a PNG decoded the way the splash logo is (named, so that the
// image-format plug-ins are listed but none is loaded). QtWebEngine is not among them: the program
// loads it only when single sign-on opens its window. Built a third time, that window also shows
// what the program's first page shows, the logo and a line of text, so that it pays for the font
// database as the program does.

#include <QApplication>
#include <QWidget>

#ifdef BARE_WITH_FIRST_PAGE
#include <QLabel>
#include <QVBoxLayout>
#endif

#ifdef BARE_WITH_PROGRAM_MODULES
#include <QBuffer>
#include <QDBusConnection>
#include <QImage>
#include <QImageReader>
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
    QBuffer written(&picture);
    written.open(QIODevice::WriteOnly);
    QImage(16, 16, QImage::Format_RGB32).save(&written, "PNG");
    QBuffer read(&picture);
    QImageReader reader(&read, "png");
    reader.setAutoDetectImageFormat(false);
    Q_UNUSED(reader.read());
#endif
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(960, 540);
#ifdef BARE_WITH_FIRST_PAGE
    auto* layout = new QVBoxLayout(&window);
    auto* logo = new QLabel;
    QImageReader logoReader(QStringLiteral(BARE_LOGO_FILE), "png");
    logoReader.setAutoDetectImageFormat(false);
    logo->setPixmap(QPixmap::fromImage(logoReader.read()));
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    auto* text = new QLabel(QStringLiteral("Capture your know-how in video"));
    QFont font = text->font();
    font.setPixelSize(22);
    text->setFont(font);
    layout->addWidget(text, 0, Qt::AlignHCenter);
#endif
    window.show();
    return app.exec();
}
