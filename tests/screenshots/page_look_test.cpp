// What a user sees of every page, looked at through the screenshot scenes: every labelled control
// inside the program's smallest window, widths that follow the window where a page says so, and one
// face (slogan, logo) across the login chain, in English and Chinese.

#include "tests/screenshots/page_screenshot.h"
#include "tests/screenshots/ui_scenes.h"

#include "app/screens/settings/setting_select_ui_language_page.h"
#include "app/services/localization/localization.h"
#include "app/views/common/activity_indicator.h"
#include "app/views/common/progress_dialog.h"
#include "platform/engine/navigation/navigator.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vandrel;
using namespace vandrel::test_support;

namespace {

// Each per-locale test loops over these in order, English first; the slogan test depends on that
// order because it records the English slogan before checking the Chinese one.
const QStringList kLocales { QStringLiteral("en"), QStringLiteral("zh-CN") };

// Renders the scenes whose name `wanted` accepts, handing each laid-out window to `inspect`.
void inspectScenes(const QString& locale, const std::function<bool(const QString&)>& wanted,
    const std::function<void(const QString& scene, engine::Navigator&)>& inspect, QSize window = {})
{
    // Static, so every call and every scene in the run shares one working directory for the files
    // the scene providers write, such as clips and thumbnails; QTemporaryDir removes it when the
    // program ends.
    static QTemporaryDir work;
    // The locale is set before any scene is listed or rendered, so every page in this pass draws
    // in that language.
    useLocale(locale);
    // A default QSize is invalid and falls back to the smallest window. For example,
    // ColumnsAreHalfTheWindowWide passes 1920 x 1080, while the other tests pass nothing and get
    // 960 x 540.
    PageScreenshot::setWindowSize(window.isValid() ? window : PageScreenshot::kWindowSize);
    for (const auto& scene : uiScenes(locale, work.path())) {
        // The identity provider's own page in the web-view window is the provider's, not one of ours,
        // and its scene pictures that window rather than a page of the program.
        if (!wanted(scene.name) || scene.name.startsWith(QStringLiteral("sso_web_view_"))) {
            continue;
        }
        // renderWhen calls the inspector only when a render settles; it skips it if the window
        // never exposes or the ready check times out. This flag turns such a scene into a failure
        // rather than a silent pass.
        bool inspected = false;
        // The inspector captures `inspected` and `scene` by reference, and both live only for this
        // pass of the loop. It is therefore replaced on every pass and cleared once the loop ends.
        PageScreenshot::setInspector([&](engine::Navigator& navigator) {
            inspected = true;
            inspect(scene.name, navigator);
        });
        // The provider's render calls PageScreenshot::render, which hands the laid-out navigator
        // to the inspector before grabbing; the returned picture is not used here.
        scene.render();
        EXPECT_TRUE(inspected) << qPrintable(scene.name) << " was not rendered";
    }
    // Both process-wide settings are reset, so later renders run with no inspector and the
    // smallest window. Clearing the inspector also drops its reference to the `inspected` flag,
    // which has gone out of scope.
    PageScreenshot::setInspector({});
    PageScreenshot::setWindowSize(PageScreenshot::kWindowSize);
}

// Builds a filter for inspectScenes that accepts exact scene names only. The list is copied into
// the lambda, so it outlives a temporary list passed by the caller.
std::function<bool(const QString&)> named(const QStringList& names)
{
    return [names](const QString& name) { return names.contains(name); };
}

// A labelled control: its accessibility label is also its object name.
bool isLabelled(const QWidget* widget)
{
    // The emptiness check matters: a widget with neither name set has two equal empty strings and
    // would otherwise count as labelled.
    return !widget->accessibleName().isEmpty() && widget->accessibleName() == widget->objectName();
}

// The nearest ancestor (up to the window) that clips part of `widget` away, or none.
const QWidget* clippedBy(const QWidget* widget, const QWidget* window)
{
    // The walk starts at the direct parent, and the widget's rectangle is remapped into each
    // ancestor's coordinates. A control can fit its own parent and still be cut off by a scroll
    // viewport or by the window further up.
    for (const QWidget* ancestor = widget->parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        const QRect rect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
        // contains() with a rectangle requires the whole rectangle inside, so a one-pixel overhang
        // counts. For example, a button 100 wide at x 870 in a 960-wide window has its right edge
        // at 969 and is reported.
        if (!ancestor->rect().contains(rect)) {
            return ancestor;
        }
        // The window itself is still tested, so a control past its edge is caught. Its own parents
        // are not tested.
        if (ancestor == window) {
            break;
        }
    }
    // Also returned for a widget with no parent.
    return nullptr;
}

// Folded to nothing itself, or inside a container folded to nothing.
bool foldedAway(const QWidget* widget, const QWidget* window)
{
    // The widget itself is checked first, then each parent up to but not including the window. A
    // zero width or height anywhere on that path counts as folded away.
    for (const QWidget* w = widget; w != nullptr && w != window; w = w->parentWidget()) {
        if (w->size().isEmpty()) {
            return true;
        }
    }
    return false;
}

// Used in failure messages, for example "home_page zh-CN".
QString sceneOf(const QString& scene, const QString& locale)
{
    return scene + QLatin1Char(' ') + locale;
}

TEST(PageLook, EveryLabelledControlIsInsideTheSmallestWindow)
{
    // Where a page scrolls (the settings column, the task list, the pickers, the create page's right
    // column), what its scene shows still fits: nothing is left below the fold.
    // The China region's settings have two more rows above Log out, which its scene must show.
    const QMap<QString, QStringList> shown { { QStringLiteral("setting_page_china"),
        { QStringLiteral("setting_page__privacy_policy_button"), QStringLiteral("setting_page__user_agreement_button"),
            QStringLiteral("setting_page__logout_button") } } };
    // Every scene is rendered in both locales, because translated texts change widths and can push
    // controls out.
    for (const auto& locale : kLocales) {
        inspectScenes(
            locale, [](const QString&) { return true; },
            [&](const QString& scene, engine::Navigator& navigator) {
                // value() gives an empty list for scenes not in the map, so only the China
                // settings scene is checked here. This check is needed because the clipping loop
                // below skips invisible widgets, and hidden rows would otherwise pass.
                for (const auto& label : shown.value(scene)) {
                    auto* widget = navigator.findChild<QWidget*>(label);
                    // isVisibleTo judges visibility relative to the navigator, ignoring whether
                    // the window itself is shown.
                    EXPECT_TRUE(widget != nullptr && widget->isVisibleTo(&navigator))
                        << qPrintable(sceneOf(scene, locale)) << " does not show " << qPrintable(label);
                }
                // findChildren is recursive, so every descendant of the window is checked,
                // including the contents of pages and dialogs the navigator holds.
                for (auto* widget : navigator.findChildren<QWidget*>()) {
                    // A control folded to nothing is not on show (the timeline editor's editing menu
                    // slides in only while a clip is selected).
                    if (!isLabelled(widget) || !widget->isVisibleTo(&navigator) || foldedAway(widget, &navigator)) {
                        continue;
                    }
                    // A labelled control passes if it is visible, has a size and fits every
                    // ancestor. Otherwise the failure gives its position in window coordinates,
                    // plus the name and class of the ancestor that cuts it.
                    const QWidget* clipper = clippedBy(widget, &navigator);
                    if (clipper == nullptr) {
                        continue;
                    }
                    ADD_FAILURE() << qPrintable(sceneOf(scene, locale)) << ": " << qPrintable(widget->objectName())
                                  << " at "
                                  << qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                    .arg(widget->mapTo(&navigator, QPoint(0, 0)).x())
                                                    .arg(widget->mapTo(&navigator, QPoint(0, 0)).y())
                                                    .arg(widget->width())
                                                    .arg(widget->height()))
                                  << " is cut off by " << qPrintable(clipper->objectName()) << ' '
                                  << clipper->metaObject()->className();
                }
            });
    }
}

TEST(PageLook, ColumnsAreHalfTheWindowWide)
{
    struct Case {
        QString scene;
        QString label;
    };
    const QList<Case> cases {
        { QStringLiteral("home_page"), QStringLiteral("home_page__greeting") },
        { QStringLiteral("setting_page"), QStringLiteral("setting_page__language_button") },
        { QStringLiteral("task_page_running"), QStringLiteral("task_page__item") },
    };
    // Both sizes are run to show that the width follows the window instead of being fixed: 480 in
    // the 960-wide window and 960 in the 1920-wide one.
    for (const QSize window : { PageScreenshot::kWindowSize, PageScreenshot::kLargeWindowSize }) {
        for (const auto& test : cases) {
            inspectScenes(
                QStringLiteral("en"), named({ test.scene }),
                [&](const QString&, engine::Navigator& navigator) {
                    auto* widget = navigator.findChild<QWidget*>(test.label);
                    // ASSERT leaves only the inspector lambda, so a missing label fails this case
                    // and the loop goes on to the next one.
                    ASSERT_NE(widget, nullptr) << qPrintable(test.label);
                    EXPECT_EQ(widget->width(), window.width() / 2)
                        << qPrintable(test.label) << " in a window " << window.width() << " wide";
                },
                window);
        }
    }
}

TEST(PageLook, LoginChainShowsOneSloganAndOneLogoInEachLanguage)
{
    const QStringList scenes { QStringLiteral("splash_page"), QStringLiteral("login_email_page_global"),
        QStringLiteral("login_email_page_china"), QStringLiteral("login_sso_page"), QStringLiteral("login_domain_page"),
        QStringLiteral("company_domain_alert_page"), QStringLiteral("alert_page_dialog"),
        QStringLiteral("ip_restriction_dialog") };
    // Filled during the "en" pass and compared during the "zh-CN" pass that follows it.
    QString englishSlogan;
    for (const auto& locale : kLocales) {
        // Keyed by scene, so each scene adds at most one entry; a second matching label in the
        // same scene replaces the first.
        QMap<QString, QString> slogans;
        QMap<QString, QImage> logos;
        inspectScenes(locale, named(scenes), [&](const QString& scene, engine::Navigator& navigator) {
            for (auto* label : navigator.findChildren<QLabel*>()) {
                if (!label->isVisibleTo(&navigator)) {
                    continue;
                }
                const QString name = label->objectName();
                // Both slogan spellings are collected, the "__app_slogan" suffix and the
                // "guard_page__slogan" label, so every scene in the chain can contribute one.
                if (name.endsWith(QStringLiteral("__app_slogan")) || name == QStringLiteral("guard_page__slogan")) {
                    slogans.insert(scene, label->text());
                }
                // The splash page shows the same mark in its colours reversed, for its blue ground.
                if (name.endsWith(QStringLiteral("__logo")) && scene != QStringLiteral("splash_page")) {
                    // The pixmap is converted to a QImage so logos are compared pixel by pixel
                    // with QImage equality.
                    logos.insert(scene, label->pixmap().toImage());
                }
            }
        });
        // Every scene must contribute a slogan: 8 scenes, so 8 entries.
        EXPECT_EQ(slogans.size(), scenes.size()) << qPrintable(locale);
        // The set collapses equal texts, so a size of 1 means all eight scenes read the same; on
        // failure, every slogan is listed.
        EXPECT_EQ(QSet<QString>(slogans.cbegin(), slogans.cend()).size(), 1)
            << qPrintable(locale) << ": " << qPrintable(QStringList(slogans.values()).join(QStringLiteral(" | ")));
        // The splash page is left out of the logo map, so 7 logos are expected.
        EXPECT_EQ(logos.size(), scenes.size() - 1) << qPrintable(locale);
        for (auto it = logos.cbegin(); it != logos.cend(); ++it) {
            // logos.first() is the entry with the smallest key in QMap's alphabetical order. Every
            // other logo must match it pixel for pixel.
            EXPECT_TRUE(it.value() == logos.first())
                << qPrintable(sceneOf(it.key(), locale)) << " shows another logo than " << qPrintable(logos.firstKey());
        }
        if (locale == QStringLiteral("en")) {
            englishSlogan = slogans.value(QStringLiteral("login_sso_page"));
        } else {
            // Only the SSO page is compared across languages. Within a locale all slogans were
            // already shown to be equal, so this one stands for the rest.
            EXPECT_NE(slogans.value(QStringLiteral("login_sso_page")), englishSlogan)
                << "untranslated in " << qPrintable(locale);
        }
    }
}

TEST(PageLook, AlertPageShowsHelpNotTheRestrictionShield)
{
    QMap<QString, QImage> icons;
    inspectScenes(QStringLiteral("en"),
        named({ QStringLiteral("alert_page_dialog"), QStringLiteral("ip_restriction_dialog") }),
        [&](const QString& scene, engine::Navigator& navigator) {
            auto* icon = navigator.findChild<QLabel*>(QStringLiteral("guard_page__icon"));
            // Both scenes must have the guard icon; the pixmaps are stored to be compared after
            // both renders.
            ASSERT_NE(icon, nullptr) << qPrintable(scene);
            icons.insert(scene, icon->pixmap().toImage());
        });
    // Checked outside the lambda, because a failed ASSERT inside it would only skip that one
    // scene.
    ASSERT_EQ(icons.size(), 2);
    // Unequal QImages mean the two scenes show different pictures.
    EXPECT_NE(icons.value(QStringLiteral("alert_page_dialog")), icons.value(QStringLiteral("ip_restriction_dialog")));
}

TEST(PageLook, SsoPageButtonsShareOneCaptionAndSpanTheWindowOnWhite)
{
    inspectScenes(QStringLiteral("en"), named({ QStringLiteral("login_sso_page") }),
        [&](const QString&, engine::Navigator& navigator) {
            auto* sso = navigator.findChild<QAbstractButton*>(QStringLiteral("login_sso_page__login_sso_button"));
            auto* password
                = navigator.findChild<QAbstractButton*>(QStringLiteral("login_sso_page__login_password_button"));
            ASSERT_NE(sso, nullptr);
            ASSERT_NE(password, nullptr);
            // QFontInfo gives the size the font actually resolves to, so a size set in points and
            // one set in pixels compare as drawn.
            EXPECT_EQ(QFontInfo(password->font()).pixelSize(), QFontInfo(sso->font()).pixelSize());
            EXPECT_EQ(password->font().bold(), sso->font().bold());
            for (auto* button : { sso, password }) {
                const QRect rect(button->mapTo(&navigator, QPoint(0, 0)), button->size());
                // QRect::right() is left + width - 1, so these two checks require a 20-pixel
                // margin on each side. In a 960-wide window the button spans x 20 to 939, which is
                // 920 wide.
                EXPECT_EQ(rect.left(), 20) << qPrintable(button->objectName());
                EXPECT_EQ(rect.right(), navigator.width() - 21) << qPrintable(button->objectName());
            }
            // The app bar, left of its title and right of the back chevron.
            const QImage picture = navigator.grab().toImage();
            // The pixel a quarter of the way across at y 24 must be pure white. QColor::name()
            // gives lowercase #rrggbb, so the literal must be lowercase too.
            EXPECT_EQ(QColor(picture.pixel(navigator.width() / 4, 24)).name(), QStringLiteral("#ffffff"));
        });
}

TEST(PageLook, SingleSignOnScreenWearsTheProgramsIndicatorAndCloseButton)
{
    inspectScenes(QStringLiteral("en"), named({ QStringLiteral("sso_bridge_page") }),
        [&](const QString&, engine::Navigator& navigator) {
            // The screen must use the program's own ActivityIndicator, exactly one, and no Qt
            // progress bar.
            EXPECT_TRUE(navigator.findChildren<QProgressBar*>().isEmpty());
            EXPECT_EQ(navigator.findChildren<screens::ActivityIndicator*>().size(), 1);
            auto* close = navigator.findChild<QAbstractButton*>(QStringLiteral("sso_bridge__close_button"));
            ASSERT_NE(close, nullptr);
            // The close button must be icon-only, with a 24 x 24 icon.
            EXPECT_TRUE(close->text().isEmpty());
            EXPECT_EQ(close->iconSize(), QSize(24, 24));
        });
}

// Average HSL lightness, from 0 to 255, over the area; both ends of each range are included.
int lightness(const QImage& image, const QRect& area)
{
    qint64 sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            sum += QColor(image.pixel(x, y)).lightness();
        }
    }
    // The max guards against division by zero; an empty area runs no pixels and returns 0.
    return int(sum / std::max(1, area.width() * area.height()));
}

TEST(PageLook, ThumbnailScrollBarIsDrawnForTheDarkColumn)
{
    inspectScenes(QStringLiteral("en"), named({ QStringLiteral("create_setting_page_several") }),
        [&](const QString&, engine::Navigator& navigator) {
            auto* strip
                = navigator.findChild<QAbstractScrollArea*>(QStringLiteral("create_setting_page__thumbnail_strip"));
            ASSERT_NE(strip, nullptr);
            auto* bar = strip->horizontalScrollBar();
            // The bar must show at all before its handle is looked at.
            ASSERT_TRUE(bar->isVisibleTo(&navigator));
            // A strip narrower than its tiles, so there is a handle to see.
            strip->setFixedWidth(160);
            // Waits up to 10 s until the content is wider than the strip, that is, until the
            // handle has room to move.
            ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 10000));
            // The grab rectangle is the bar's own rectangle in navigator coordinates, so the image
            // holds only the scroll bar.
            const QImage picture = navigator.grab(QRect(bar->mapTo(&navigator, QPoint(0, 0)), bar->size())).toImage();
            ASSERT_FALSE(picture.isNull());
            // Scrolled to the start, the handle is at the left: the right end is bare trough.
            const QRect trough(picture.width() * 3 / 4, 0, picture.width() / 5, picture.height());
            EXPECT_LT(lightness(picture, trough), 110) << "the trough reads as a light band across the dark column";
            // The maximum is taken over the whole bar, so a handle anywhere along it counts.
            int brightest = 0;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    brightest = std::max(brightest, QColor(picture.pixel(x, y)).lightness());
                }
            }
            EXPECT_GT(brightest, 120) << "no handle shows against the trough";
        });
}

TEST(PageLook, LanguageRowsShareOneHeight)
{
    for (const auto& locale : kLocales) {
        inspectScenes(locale, named({ QStringLiteral("setting_select_ui_language_page") }),
            [&](const QString&, engine::Navigator& navigator) {
                const auto rows
                    = navigator.findChildren<QWidget*>(QStringLiteral("setting_select_ui_language_page__language"));
                // Rows are found by their shared object name.
                ASSERT_EQ(rows.size(), 8);
                // Rows are grouped by height so that a mismatch can name the offending locales.
                // byHeight.last() is the largest key, which is the tallest group.
                QMap<int, QStringList> byHeight;
                for (auto* row : rows) {
                    // Each row carries its locale tag as a dynamic property, which the language
                    // test below also uses to find the Chinese row.
                    byHeight[row->height()].append(row->property("localeTag").toString());
                }
                EXPECT_EQ(byHeight.size(), 1) << qPrintable(locale) << ": " << byHeight.size() << " heights, tallest "
                                              << qPrintable(byHeight.last().join(QLatin1Char(',')));
            });
    }
}

// The overlay a language change shows is drawn before the change runs, not shown and removed
// within one call where no frame could ever show it.
TEST(SettingLanguage, OverlayIsOnScreenWhileTheLanguageChanges)
{
    useLocale(QStringLiteral("en"));
    engine::Navigator navigator;
    navigator.resize(PageScreenshot::kWindowSize);
    // Made the root so that code looking up the root navigator finds this window; it is cleared
    // again at the end.
    engine::Navigator::setRoot(&navigator);
    auto* page = new screens::SettingSelectUiLanguagePage;
    navigator.pushRoute(page);
    navigator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));

    // Watches the whole application and notes whether the object named "progress_dialog__box" has
    // received a Paint event. It returns false, so every event still reaches its target.
    class PaintWatch : public QObject {
    public:
        bool drawn = false;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && watched->objectName() == QStringLiteral("progress_dialog__box")) {
                drawn = true;
            }
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    // Empty until localeChanged fires, so "never fired" is distinguishable from "fired before the
    // overlay was painted".
    std::optional<bool> drawnAtChange;
    // The handler copies the paint flag at the moment the locale changes. Using the navigator as
    // context ties the connection to the window's lifetime.
    const auto connection = QObject::connect(&services::Localization::instance(),
        &services::Localization::localeChanged, &navigator, [&] { drawnAtChange = watch.drawn; });

    QAbstractButton* chinese = nullptr;
    // Finds the Chinese row by its localeTag property rather than by its position.
    for (auto* row :
        page->findChildren<QAbstractButton*>(QStringLiteral("setting_select_ui_language_page__language"))) {
        if (row->property("localeTag").toString() == QStringLiteral("zh-CN")) {
            chinese = row;
        }
    }
    ASSERT_NE(chinese, nullptr);
    chinese->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawnAtChange.has_value(); }, 10000));
    // value_or(false) turns a signal that never fired into a plain failure instead of an
    // exception.
    EXPECT_TRUE(drawnAtChange.value_or(false));
    // After the change, the progress overlay must also go away within 10 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !navigator.overlayExists(screens::ProgressDialog::kTag); }, 10000));

    // The connection and the filter are removed before `watch` and the navigator leave scope.
    // Switching back to English keeps later tests from starting in Chinese.
    QObject::disconnect(connection);
    qApp->removeEventFilter(&watch);
    engine::Navigator::setRoot(nullptr);
    useLocale(QStringLiteral("en"));
}

} // namespace
