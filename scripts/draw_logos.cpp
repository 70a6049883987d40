// Draws assets/splash_logo.png and assets/login_logo.png, the program's own simple marks.
// Build and run from the repository's root:
//   g++ -std=c++20 -fPIC scripts/draw_logos.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_logos
//   QT_QPA_PLATFORM=offscreen /tmp/draw_logos assets

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// A rounded tile holding a play triangle, with a red recording dot at its upper right.
QImage mark(int size, const QColor& tile, const QColor& triangle)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPainterPath body;
    body.addRoundedRect(QRectF(s * 0.05, s * 0.05, s * 0.9, s * 0.9), s * 0.2, s * 0.2);
    painter.fillPath(body, tile);
    QPainterPath play;
    play.moveTo(s * 0.39, s * 0.3);
    play.lineTo(s * 0.39, s * 0.7);
    play.lineTo(s * 0.72, s * 0.5);
    play.closeSubpath();
    painter.fillPath(play, triangle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe5, 0x39, 0x35));
    painter.drawEllipse(QPointF(s * 0.77, s * 0.23), s * 0.07, s * 0.07);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QDir target(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets"));
    const QColor blue(0x1e, 0x6f, 0xf1);
    // The splash page is blue: a white tile; the login pages are white: a blue tile.
    const bool ok = mark(160, Qt::white, blue).save(target.filePath(QStringLiteral("splash_logo.png")))
        && mark(96, blue, Qt::white).save(target.filePath(QStringLiteral("login_logo.png")));
    return ok ? 0 : 1;
}
