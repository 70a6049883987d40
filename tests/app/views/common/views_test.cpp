// The shared small views: bold-markup text, the shimmer, the setting row, the thumbnail tile and
// the preview's fitting.

#include "app/views/common/selection_view.h"
#include "app/views/common/shimmer.h"
#include "app/views/common/shimmer_filter.h"
#include "app/views/common/single_thumbnail_view.h"
#include "app/views/common/tap_area.h"
#include "app/views/common/video_view.h"
#include "app/views/desktop/html_text.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using namespace vandrel::screens;

namespace {

using Span = HtmlText::Span;

// Each expected list alternates plain, bold, plain and so on, and it both starts and ends with a
// plain span, which may be empty. Only a lower-case <b> closed by </b> on the same line counts as
// a run; any other text comes back as one plain span.
TEST(HtmlText, SplitsBoldRunsIntoSpans)
{
    struct Case {
        const char* name;
        QString text;
        QList<Span> expected;
    };
    const Case cases[] = {
        { "no tags", "Video 1 of 3", { { "Video 1 of 3", false } } },
        { "two runs between three pieces", "Video <b>2</b> of <b>5</b> selected",
            { { "Video ", false }, { "2", true }, { " of ", false }, { "5", true }, { " selected", false } } },
        { "leading run", "<b>2</b> of 5", { { "", false }, { "2", true }, { " of 5", false } } },
        { "upper-case tags are text", "<B>2</B> of 5", { { "<B>2</B> of 5", false } } },
        { "shortest runs", "<b>a</b> and <b>b</b>",
            { { "", false }, { "a", true }, { " and ", false }, { "b", true }, { "", false } } },
        { "no run across lines", "<b>a\nb</b>", { { "<b>a\nb</b>", false } } },
        { "unclosed tag", "a <b>b", { { "a <b>b", false } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HtmlText::spans(c.text), c.expected);
    }
}

// Only the bold tags survive as markup. Every other tag and the ampersand are escaped, even the
// <img> inside <b>. The font has a pixel size of 18.
TEST(HtmlText, ShowsOtherMarkupLiterally)
{
    HtmlText text(QStringLiteral("<i>Name</i> & <b><img src=x></b>"));
    EXPECT_EQ(text.textFormat(), Qt::RichText);
    // Escaped: the label's own rich text renders the characters, not the tags.
    EXPECT_TRUE(text.text().contains(QStringLiteral("&lt;i&gt;Name&lt;/i&gt; &amp; <b>&lt;img src=x&gt;</b>")));
    EXPECT_FALSE(text.text().contains(QStringLiteral("<i>")));
    EXPECT_EQ(text.font().pixelSize(), 18);
}

// The rectangle is three widths wide and as tall as the size, and its x is 2 * width * (percent -
// 1). For width 100: percent 0 gives -200, 0.25 gives -150, 1 gives 0. For width 72 at 0.5: width
// 216 and x -72.
TEST(Shimmer, ShaderRectangleSweepsFromMinusWidthToPlusWidth)
{
    struct Case {
        QSizeF size;
        double percent;
        QRectF expected;
    };
    const Case cases[] = {
        { { 100, 40 }, 0.0, { -200, 0, 300, 40 } },
        { { 100, 40 }, 0.25, { -150, 0, 300, 40 } },
        { { 100, 40 }, 0.5, { -100, 0, 300, 40 } },
        { { 100, 40 }, 1.0, { 0, 0, 300, 40 } },
        { { 72, 96 }, 0.5, { -72, 0, 216, 96 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShimmerFilter::shaderRect(c.size, c.percent), c.expected) << c.percent;
    }
}

// fromColors with no enable argument gives a 1500 ms period, loop 0, left-to-right direction and a
// filter. The gradient is the base color everywhere except a highlight peak at 0.5, with base
// stops at 0.35 and 0.65. The filter carries the same stops.
TEST(Shimmer, FromColorsBuildsTheEndlessSweep)
{
    const QColor base(0xe0, 0xe0, 0xe0);
    const QColor highlight(0xf5, 0xf5, 0xf5);
    std::unique_ptr<Shimmer> shimmer(Shimmer::fromColors(base, new QLabel("x"), highlight));
    EXPECT_EQ(shimmer->period(), std::chrono::milliseconds(1500));
    EXPECT_EQ(shimmer->loop(), 0);
    EXPECT_EQ(toString(shimmer->direction()), QStringLiteral("ShimmerDirection.ltr"));
    const QGradientStops expected
        = { { 0.0, base }, { 0.35, base }, { 0.5, highlight }, { 0.65, base }, { 1.0, base } };
    EXPECT_EQ(shimmer->gradient(), expected);
    ASSERT_NE(shimmer->filter(), nullptr);
    EXPECT_EQ(shimmer->filter()->gradient(), expected);
}

// Converting to ARGB32 lets grabs taken at different times compare equal pixel by pixel.
QImage grabbed(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The final false starts the shimmer disabled: there is no filter and the child's own background
// color shows through.
TEST(Shimmer, PaintsThroughTheGradientOnlyWhileEnabled)
{
    auto* child = new QLabel;
    child->setFixedSize(120, 40);
    child->setAutoFillBackground(true);
    child->setStyleSheet(QStringLiteral("background: rgb(40, 90, 200);"));
    std::unique_ptr<Shimmer> shimmer(Shimmer::fromColors(Qt::white, child, Qt::red, false));
    shimmer->resize(120, 40);
    shimmer->show();
    const QImage plain = grabbed(*shimmer);
    EXPECT_EQ(shimmer->filter(), nullptr);
    EXPECT_EQ(plain.pixelColor(60, 20), QColor(40, 90, 200));

    shimmer->setShimmerEnabled(true);
    EXPECT_NE(grabbed(*shimmer), plain);
    // Stopped where it was: the sweep does not move while disabled, and resumes from there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shimmer->percent() > 0.0; }, 60000));
    shimmer->setShimmerEnabled(false);
    const double stoppedAt = shimmer->percent();
    EXPECT_GT(stoppedAt, 0.0);
    // Animation frames go by for another animation: a running sweep would have moved with them.
    QVariantAnimation clock;
    clock.setDuration(60000);
    clock.setStartValue(0.0);
    clock.setEndValue(1.0);
    QSignalSpy ticks(&clock, &QVariantAnimation::valueChanged);
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 6; }, 60000));
    EXPECT_EQ(shimmer->percent(), stoppedAt);
    EXPECT_EQ(grabbed(*shimmer), plain);
    shimmer->setShimmerEnabled(true);
    // When the shimmer is enabled again, the new filter starts at the stopped percent rather than
    // at 0.
    EXPECT_DOUBLE_EQ(shimmer->filter()->percent(), stoppedAt);
}

TEST(SelectionView, EmptyValueStillShowsTitleChevronDividerAndTapsWholeRow)
{
    int taps = 0;
    // The value is an empty string and the icon is null. The callback counts taps.
    SelectionView view(QStringLiteral("create_page__workspace_selection"), QStringLiteral("Workspace"), QString(),
        QIcon(), [&] { ++taps; });
    view.resize(400, view.sizeHint().height());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("selection_view__title"))->isVisible());
    EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("selection_view__chevron"))->isVisible());
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("selection_view__divider"))->isVisible());
    auto* row = view.row();
    EXPECT_EQ(row->accessibleName(), QStringLiteral("create_page__workspace_selection"));
    EXPECT_GT(row->height(), 10);
    // One click lands a third of the way in and one lands 5 px from the right edge. Both count, so
    // the whole row takes taps.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 3, row->height() / 2));
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 5, row->height() / 2));
    EXPECT_EQ(taps, 2);
}

// A 160 x 90 green JPEG in a temporary directory serves as the loaded thumbnail.
TEST(SingleThumbnailView, ShowsNumberAndDurationOnlyWhenLoadedAndNotSelected)
{
    QTemporaryDir dir;
    const QString thumbnail = QDir(dir.path()).filePath(QStringLiteral("frame_01.jpg"));
    QImage frame(160, 90, QImage::Format_RGB32);
    frame.fill(QColor(30, 140, 60));
    ASSERT_TRUE(frame.save(thumbnail));

    struct Case {
        const char* name;
        int index;
        bool selected;
        std::optional<QStringList> thumbnails;
        std::optional<QString> duration;
        bool loading;
        bool number;
        bool durationBand;
    };
    // No list, or an empty list, means loading. A loaded tile at index 2 shows the number 3, and
    // the duration only when one is given. A selected tile shows neither.
    const Case cases[] = {
        { "no thumbnail list", 0, false, std::nullopt, QStringLiteral("00:12"), true, false, false },
        { "empty thumbnail list", 0, false, QStringList(), std::nullopt, true, false, false },
        { "loaded third entry", 2, false, QStringList { thumbnail }, QStringLiteral("62:05"), false, true, true },
        { "loaded without duration", 2, false, QStringList { thumbnail }, std::nullopt, false, true, false },
        { "loaded and selected", 2, true, QStringList { thumbnail }, QStringLiteral("62:05"), false, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int tapped = -1;
        SingleThumbnailView view(c.index, c.selected, [&](int index) { tapped = index; });
        view.setInfo(c.thumbnails, c.duration);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        EXPECT_EQ(view.isLoading(), c.loading);
        EXPECT_EQ(view.shimmer()->isShimmerEnabled(), c.loading);
        auto* number = view.findChild<QLabel*>(QStringLiteral("single_thumbnail_view__number"));
        auto* duration = view.findChild<QLabel*>(QStringLiteral("single_thumbnail_view__duration"));
        EXPECT_EQ(number->isVisible(), c.number);
        if (c.number) {
            EXPECT_EQ(number->text(), QString::number(c.index + 1));
        }
        EXPECT_EQ(duration->isVisible(), c.durationBand);
        if (c.durationBand) {
            EXPECT_EQ(duration->text(), *c.duration);
        }
        // The image label has a pixmap exactly when the tile is not loading.
        EXPECT_EQ(
            view.findChild<QLabel*>(QStringLiteral("single_thumbnail_view__image"))->pixmap().isNull(), c.loading);

        // The tile's object name ends in its index, and a tap reports that index whether or not
        // the tile is loading.
        auto* tile
            = view.findChild<TapArea*>(QStringLiteral("single_thumbnail_view__thumbnail_") + QString::number(c.index));
        ASSERT_NE(tile, nullptr);
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(tapped, c.index);
    }
}

TEST(SingleThumbnailView, DraggingTheHandleStartsTheReorderOfItsPosition)
{
    SingleThumbnailView view(4, false, [](int) {});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    int started = -1;
    QObject::connect(&view, &SingleThumbnailView::reorderStarted, [&](int index) { started = index; });
    auto* handle = view.dragHandle();
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    // The move is built by hand so it carries the held left button in its buttons. It goes 30 px
    // to the right of the press point.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(30, 0)),
        handle->mapToGlobal(QPointF(from + QPoint(30, 0))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(30, 0));
    EXPECT_EQ(started, 4);
}

// The fitted size is the area scaled down until the limiting side fits. For a 320 x 180 area:
// aspect 2 is width-bound, giving 320 x 160. Aspect 4:3 is height-bound, giving 240 x 180. Aspect
// 9:16 gives 180 * 9 / 16 = 101.25 wide.
TEST(VideoView, FitsTheVideoInsideItsArea)
{
    struct Case {
        const char* name;
        double aspect;
        QSizeF expected;
    };
    const QSizeF area(320, 180);
    const Case cases[] = {
        { "16:9 fills the area", 16.0 / 9.0, { 320, 180 } },
        { "wider than the area", 2.0, { 320, 160 } },
        { "wider than high but narrower than the area", 4.0 / 3.0, { 240, 180 } },
        { "square", 1.0, { 180, 180 } },
        { "portrait", 9.0 / 16.0, { 101.25, 180 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QSizeF fitted = VideoView::fittedSize(area, c.aspect);
        EXPECT_NEAR(fitted.width(), c.expected.width(), 0.01);
        EXPECT_NEAR(fitted.height(), c.expected.height(), 0.01);
        EXPECT_LE(fitted.width(), area.width() + 0.01);
        EXPECT_LE(fitted.height(), area.height() + 0.01);
    }
}

} // namespace
