#pragma once

#include "app/services/model/vandrel_workspace_group.h"
#include "app/services/model/workflow_language.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vandrel::engine {
class Navigator;
}

namespace vandrel::screens {

class FilterTextField;
class TapArea;

// A full-screen list from which the create page's user chooses one item, narrowed by a filter.
// It closes exactly once, with the chosen item's position in the whole list or with none.
class CreateSelectPage : public QWidget {
    Q_OBJECT
public:
    // The translated title and filter hint, and the accessibility labels of the back button and rows.
    struct Keys {
        QString title;
        QString filterHint;
        QString backButton;
        QString item;
    };
    struct Item {
        QString id;
        QString label;
        // Set on the workspace page only: a lock before private names, a blank of its width otherwise.
        std::optional<bool> isPrivate;
    };

    CreateSelectPage(Keys keys, QList<Item> items, std::optional<QString> selectedId, QWidget* parent = nullptr);

    // Pushes the page on the navigator and waits for the position it closes with.
    static QCoro::Task<std::optional<int>> open(engine::Navigator& navigator, CreateSelectPage* page);

    // Positions in the whole list of the rows shown.
    const QList<int>& shownRows() const { return m_shownRows; }
    QList<TapArea*> rowViews() const;
    FilterTextField* filterField() const { return m_filter; }
    bool isChecked(int position) const;

    void onFilterChanged(const QString& text);
    void onFilterCleared();
    // Closes the page with the item at `position` of the whole list, or with none; once only.
    QCoro::Task<> onPop(std::optional<int> position);

private:
    void rebuildRows();

    Keys m_keys;
    QList<Item> m_items;
    std::optional<QString> m_selectedId;
    QList<int> m_shownRows;
    bool m_closing = false;

    FilterTextField* m_filter = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QLabel* m_noResults = nullptr;
};

class CreateSelectWorkspaceGroupPage : public CreateSelectPage {
public:
    CreateSelectWorkspaceGroupPage(const QList<services::VandrelWorkspaceGroup>& workspaceGroups,
        const std::optional<services::VandrelWorkspaceGroup>& selectedWorkspaceGroup, QWidget* parent = nullptr);
};

class CreateSelectWorkspacePage : public CreateSelectPage {
public:
    CreateSelectWorkspacePage(const QList<services::VandrelWorkspace>& workspaces,
        const std::optional<services::VandrelWorkspace>& selectedWorkspace, QWidget* parent = nullptr);
};

class CreateSelectLanguagePage : public CreateSelectPage {
public:
    CreateSelectLanguagePage(const QList<services::WorkflowLanguage>& languages,
        const std::optional<services::WorkflowLanguage>& selectedLanguage, QWidget* parent = nullptr);
};

} // namespace vandrel::screens
