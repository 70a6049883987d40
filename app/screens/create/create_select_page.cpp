/*
 * Lets the user pick one item from a filtered list on a full-screen page. The constructor builds
 * the back bar, the filter field, a no-results label and a scrolling list. m_shownRows holds
 * positions into m_items; onFilterChanged recomputes it and rebuildRows turns it into row widgets.
 * Every way out (a row tap, the back button or the system back action) ends in onPop, which
 * dismisses the keyboard and pops the route once, with a position in the whole list or with
 * nothing; open awaits that value. The three subclasses only turn workspace groups, workspaces and
 * languages into Items with their own translated keys.
 */
#include "app/screens/create/create_select_page.h"

#include "app/screens/create/picker_filter.h"
#include "app/services/localization/localization.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/elided_label.h"
#include "app/views/common/icons.h"
#include "app/views/common/semantics.h"
#include "app/views/common/tap_area.h"
#include "app/views/desktop/filter_text_field.h"
#include "app/views/desktop/keyboard_auto_dismiss_desktop.h"
#include "platform/engine/navigation/navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vandrel::screens {

using services::translate;

namespace {

// Width of the lock column on workspace rows. With the 10 px left margin, the name starts 40 px in
// whether the lock is drawn or left blank.
constexpr int kLockColumnWidth = 30;

} // namespace

CreateSelectPage::CreateSelectPage(Keys keys, QList<Item> items, std::optional<QString> selectedId, QWidget* parent)
    : QWidget(parent)
    , m_keys(std::move(keys))
    , m_items(std::move(items))
    , m_selectedId(std::move(selectedId))
{
    // autoFill paints the palette's white Window colour behind the whole page.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, colors::white());
    setPalette(background);

    // Everything visible lives in content, which is later wrapped in KeyboardAutoDismissDesktop.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* appBar = new QHBoxLayout;
    appBar->setContentsMargins(8, 8, 16, 8);
    auto* back = new QToolButton(content);
    setSemanticsLabel(back, m_keys.backButton);
    back->setIcon(QIcon(icons::chevronLeft(24, colors::black())));
    back->setIconSize(QSize(24, 24));
    back->setAutoRaise(true);
    // Leaves through the same exit as a row tap, with no position.
    connect(back, &QToolButton::clicked, this, [this] { onPop(std::nullopt); });
    appBar->addWidget(back);
    auto* title = new QLabel(m_keys.title, content);
    title->setObjectName(QStringLiteral("create_select_page__title"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    title->setFont(titleFont);
    appBar->addWidget(title, 1);
    layout->addLayout(appBar);

    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(16, 0, 16, 8);
    // Clearing and editing are separate callbacks; both end in a rebuild of the rows.
    m_filter = new FilterTextField(
        m_keys.filterHint, [this] { onFilterCleared(); }, [this](const QString& text) { onFilterChanged(text); },
        content);
    filterRow->addWidget(m_filter);
    layout->addLayout(filterRow);

    m_noResults = new QLabel(translate(QStringLiteral("common__no_results_found")), content);
    m_noResults->setObjectName(QStringLiteral("common__no_results_found"));
    m_noResults->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_noResults->setContentsMargins(0, 24, 0, 0);
    // The label and the scroll area share the stretch, and rebuildRows shows exactly one of them.
    layout->addWidget(m_noResults, 1);

    m_scroll = new QScrollArea(content);
    // Tab stops on what the area holds, never on the nameless area itself.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // m_list's direct TapArea children are the rows that rowViews returns.
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    m_scroll->setWidget(m_list);
    layout->addWidget(m_scroll, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new KeyboardAutoDismissDesktop(content, this));

    // Starts unfiltered: with three items, m_shownRows is [0, 1, 2].
    for (int position = 0; position < m_items.size(); ++position) {
        m_shownRows.append(position);
    }
    rebuildRows();
}

QCoro::Task<std::optional<int>> CreateSelectPage::open(engine::Navigator& navigator, CreateSelectPage* page)
{
    // The page can be deleted before the system back action fires, so the callback checks the
    // guard first.
    QPointer<CreateSelectPage> guard = page;
    engine::RouteOptions options;
    // The system back action closes the page with nothing, through the same single exit.
    options.onBackRefused = [guard] {
        if (guard) {
            guard->onPop(std::nullopt);
        }
    };
    // The route resolves with what onPop hands to popRoute.
    co_return co_await navigator.push<int>(page, std::move(options));
}

QList<TapArea*> CreateSelectPage::rowViews() const
{
    // Matches only TapAreas named m_keys.item directly under m_list; the border frames between
    // rows are not TapAreas and never match.
    return m_list->findChildren<TapArea*>(m_keys.item, Qt::FindDirectChildrenOnly);
}

bool CreateSelectPage::isChecked(int position) const
{
    // False when nothing is selected or the position is outside m_items. Matching is by id, so a
    // selected id absent from the list checks no row.
    return m_selectedId && position >= 0 && position < m_items.size() && m_items[position].id == *m_selectedId;
}

void CreateSelectPage::onFilterChanged(const QString& text)
{
    QStringList labels;
    // Labels follow m_items order, so the positions filterPickerRows returns index m_items
    // directly.
    for (const auto& item : std::as_const(m_items)) {
        labels.append(item.label);
    }
    m_shownRows = filterPickerRows(labels, text);
    rebuildRows();
}

void CreateSelectPage::onFilterCleared()
{
    // Empties the field itself, then filters with empty text, as an edit would.
    m_filter->setText(QString());
    onFilterChanged(QString());
}

QCoro::Task<> CreateSelectPage::onPop(std::optional<int> position)
{
    // A second tap, or the back key during the wait below, must not close a second route.
    if (m_closing) {
        co_return;
    }
    m_closing = true;
    // The page may be destroyed while the keyboard is dismissed, so it is checked again before
    // popRoute.
    QPointer<CreateSelectPage> self = this;
    auto* wrapper = findChild<KeyboardAutoDismissDesktop*>();
    // When no wrapper is found, dismiss is passed nullptr.
    co_await KeyboardAutoDismissDesktop::dismiss(wrapper != nullptr ? wrapper->focusSink() : nullptr);
    if (!self) {
        co_return;
    }
    // Without a navigator, nothing is popped.
    if (auto* navigator = engine::Navigator::of(this)) {
        // A position travels as an int QVariant; no position travels as an empty QVariant.
        navigator->popRoute(this, position ? QVariant(*position) : QVariant());
    }
}

void CreateSelectPage::rebuildRows()
{
    // Takes out every item (rows, borders and the old stretch alike) and deletes their widgets; a
    // stretch has none.
    while (auto* item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool empty = m_shownRows.isEmpty();
    m_noResults->setVisible(empty);
    m_scroll->setVisible(!empty);
    // Each rebuild starts the list at the top.
    m_scroll->verticalScrollBar()->setValue(0);

    // position indexes m_items, not the shown list. With m_shownRows [2, 5], tapping the second
    // row closes the page with 5.
    for (const int position : std::as_const(m_shownRows)) {
        const Item& item = m_items[position];
        auto* row = new TapArea(m_list);
        setSemanticsLabel(row, m_keys.item);
        row->setStyleSheet(
            QStringLiteral("vandrel--screens--TapArea { border-bottom: 1px solid rgba(158, 158, 158, 128); }"));
        auto* rowLayout = new QHBoxLayout(row);
        // Rows with isPrivate set give up 10 px of margin to the lock column.
        rowLayout->setContentsMargins(item.isPrivate ? 10 : 20, 20, 20, 20);
        rowLayout->setSpacing(0);
        if (item.isPrivate) {
            auto* lock = new QLabel(row);
            lock->setObjectName(QStringLiteral("create_select_page__lock"));
            lock->setFixedWidth(kLockColumnWidth);
            // When isPrivate is false, the fixed-width blank label stays, so names line up with
            // locked rows.
            if (*item.isPrivate) {
                lock->setPixmap(icons::lock(20, colors::black()));
            }
            rowLayout->addWidget(lock);
        }
        auto* label = new ElidedLabel(row);
        label->setText(item.label);
        QFont font = label->font();
        font.setPixelSize(16);
        label->setFont(font);
        rowLayout->addWidget(label, 1);
        if (isChecked(position)) {
            auto* check = new QLabel(row);
            check->setObjectName(QStringLiteral("create_select_page__check"));
            check->setPixmap(icons::check(20, colors::blue()));
            rowLayout->addWidget(check);
        }
        // The task that onPop returns is not awaited.
        connect(row, &TapArea::clicked, this, [this, position] { onPop(position); });
        m_listLayout->addWidget(row);
        auto* border = new QFrame(m_list);
        border->setFixedHeight(1);
        border->setStyleSheet(QStringLiteral("background: rgba(158, 158, 158, 128);"));
        m_listLayout->addWidget(border);
    }
    // Keeps a short list at the top of the area.
    m_listLayout->addStretch(1);
}

CreateSelectWorkspaceGroupPage::CreateSelectWorkspaceGroupPage(
    const QList<services::VandrelWorkspaceGroup>& workspaceGroups,
    const std::optional<services::VandrelWorkspaceGroup>& selectedWorkspaceGroup, QWidget* parent)
    : CreateSelectPage(
        Keys { translate(QStringLiteral("create_select_workspace_group_page__title")),
            translate(QStringLiteral("create_select_workspace_group_page__filter_hint")),
            QStringLiteral("create_select_workspace_group_page__back_button"),
            QStringLiteral("create_select_workspace_group_page__item") },
        [&] {
            QList<Item> items;
            for (const auto& group : workspaceGroups) {
                // Groups carry no isPrivate, so their rows have no lock column.
                items.append({ group.id, group.name, std::nullopt });
            }
            return items;
        }(),
        selectedWorkspaceGroup ? std::optional<QString>(selectedWorkspaceGroup->id) : std::nullopt, parent)
{
}

CreateSelectWorkspacePage::CreateSelectWorkspacePage(const QList<services::VandrelWorkspace>& workspaces,
    const std::optional<services::VandrelWorkspace>& selectedWorkspace, QWidget* parent)
    : CreateSelectPage(
        Keys { translate(QStringLiteral("create_select_workspace_page__title")),
            translate(QStringLiteral("create_select_workspace_page__filter_hint")),
            QStringLiteral("create_select_workspace_page__back_button"),
            QStringLiteral("create_select_workspace_page__item") },
        [&] {
            QList<Item> items;
            for (const auto& workspace : workspaces) {
                // private_ becomes isPrivate, which gives workspace rows the lock column.
                items.append({ workspace.id, workspace.name, workspace.private_ });
            }
            return items;
        }(),
        selectedWorkspace ? std::optional<QString>(selectedWorkspace->id) : std::nullopt, parent)
{
}

CreateSelectLanguagePage::CreateSelectLanguagePage(const QList<services::WorkflowLanguage>& languages,
    const std::optional<services::WorkflowLanguage>& selectedLanguage, QWidget* parent)
    : CreateSelectPage(
        Keys { translate(QStringLiteral("create_select_language_page__title")),
            translate(QStringLiteral("create_select_language_page__filter_hint")),
            QStringLiteral("create_select_language_page__back_button"),
            QStringLiteral("create_select_language_page__item") },
        [&] {
            QList<Item> items;
            for (const auto& language : languages) {
                // A language without a name shows its id.
                items.append({ language.id, language.name.value_or(language.id), std::nullopt });
            }
            return items;
        }(),
        selectedLanguage ? std::optional<QString>(selectedLanguage->id) : std::nullopt, parent)
{
}

} // namespace vandrel::screens
