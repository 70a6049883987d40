/*
 * Builds the language list page: an app bar over a scroll area that centres a fixed-width column
 * of tappable rows, one per entry from the state object, each followed by a one-pixel divider. The
 * page owns a SettingSelectUiLanguageState created with itself as parent, and it sends taps and
 * the back button there. The page itself only renders. refresh rebuilds the title and every row.
 * It runs once from the constructor and again on each localeChanged from the Localization
 * singleton, so names and the check mark follow the active locale.
 */
#include "app/screens/settings/setting_select_ui_language_page.h"

#include "app/screens/settings/setting_select_ui_language_state.h"
#include "app/services/localization/localization.h"
#include "app/views/common/app_bar.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/icons.h"
#include "app/views/common/page_background.h"
#include "app/views/common/page_icons.h"
#include "app/views/common/semantics.h"
#include "app/views/common/tap_area.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vandrel::screens {

using services::translate;

namespace {

// One pixel height shared by every language row, set in refresh.
constexpr int kRowHeight = 52;

} // namespace

// Only the frame is built here; refresh needs m_appBar and m_list to exist before it fills the
// rows.
SettingSelectUiLanguagePage::SettingSelectUiLanguagePage(QWidget* parent)
    : QWidget(parent)
    , m_state(new SettingSelectUiLanguageState(this))
{
    setObjectName(QStringLiteral("setting_select_ui_language_page"));
    paintPageBackground(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_appBar = new AppBar(QStringLiteral("setting_select_ui_language_page__back_button"), this);
    setSemanticsLabel(m_appBar->titleLabel(), QStringLiteral("setting_select_ui_language_page__title"));
    layout->addWidget(m_appBar);

    auto* scroll = new QScrollArea(this);
    // Tab stops on what the area holds, never on the nameless area itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget makes holder as wide as the viewport, which the stretches around the
    // column need in order to centre it.
    scroll->setWidgetResizable(true);
    // Created without a parent; setWidget below hands it to the scroll area.
    auto* holder = new QWidget;
    auto* centring = new QHBoxLayout(holder);
    auto* column = new QWidget(holder);
    // The two equal stretches beside this fixed 480-pixel column split the leftover width, so the
    // column sits in the middle.
    column->setFixedWidth(480);
    m_list = new QVBoxLayout(column);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    centring->addStretch(1);
    // AlignTop keeps a short list at the top instead of spreading it over the height.
    centring->addWidget(column, 0, Qt::AlignTop);
    centring->addStretch(1);
    scroll->setWidget(holder);
    // Stretch factor 1 gives the scroll area all the height below the app bar.
    layout->addWidget(scroll, 1);

    // Back is handled by the state, which pops this page through the navigator.
    connect(m_appBar, &AppBar::backPressed, m_state, &SettingSelectUiLanguageState::onBackKey);
    // Fires also for the switch that choose() makes, so the page re-translates before it is
    // popped.
    connect(&services::Localization::instance(), &services::Localization::localeChanged, this,
        &SettingSelectUiLanguagePage::refresh);
    refresh();
}

// Discards every old row and divider and builds new ones from m_state->rows(); nothing is patched
// in place.
void SettingSelectUiLanguagePage::refresh()
{
    m_appBar->setTitle(translate(QStringLiteral("setting_select_ui_language_page__title")));
    for (auto* row : std::as_const(m_rows)) {
        // Hidden at once because deleteLater only frees the widget when control returns to the
        // event loop.
        row->hide();
        row->deleteLater();
    }
    // m_rows holds two entries per language (row and divider), so both kinds are forgotten
    // together.
    m_rows.clear();
    for (const auto& entry : m_state->rows()) {
        auto* row = new TapArea;
        setSemanticsLabel(row, QStringLiteral("setting_select_ui_language_page__language"));
        row->setProperty("localeTag", entry.locale.toLanguageTag());
        // One height for every row: Chinese, Japanese and Korean names come in a fallback font
        // whose lines are taller than the Latin ones.
        row->setFixedHeight(kRowHeight);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 0, 8, 0);
        auto* name = new QLabel(entry.name, row);
        name->setObjectName(QStringLiteral("setting_select_ui_language_page__language_name"));
        QFont font = name->font();
        font.setPixelSize(16);
        name->setFont(font);
        line->addWidget(name, 1);
        // Only the current locale's row gets the check icon; in other rows the name fills the
        // line.
        if (entry.isCurrent) {
            auto* check = new QLabel(row);
            setSemanticsLabel(check, QStringLiteral("setting_select_ui_language_page__check"));
            check->setPixmap(icons::check(20, colors::blue()));
            line->addWidget(check);
        }
        // A copy for the lambda: entry lives in the list returned by rows(), which is gone once
        // refresh returns.
        const auto locale = entry.locale;
        connect(row, &TapArea::clicked, m_state, [this, locale] { m_state->choose(locale); });
        m_list->addWidget(row);
        m_rows.append(row);
        // A divider follows every row, the last included; addWidget reparents it into the column.
        auto* divider = new QFrame;
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(colors::lightGrey().name()));
        m_list->addWidget(divider);
        m_rows.append(divider);
    }
}

} // namespace vandrel::screens
