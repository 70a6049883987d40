/*
 * Builds the upload task list page: an app bar, a no-network band, an empty-list message, and a
 * scroll area holding a centred TaskRowList. Every text and visibility is set in refresh().
 * refresh() runs once at construction and again on each state change and each locale change.
 * Button presses on a row become TaskPageState commands chosen by the row's kind, and the app
 * bar's back press goes to the state's onBackKey.
 */
#include "app/screens/task_list/task_page.h"

#include "app/screens/task_list/task_page_state.h"
#include "app/screens/task_list/task_row_list.h"
#include "app/services/localization/localization.h"
#include "app/views/common/app_bar.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/half_window_width.h"
#include "app/views/common/page_background.h"
#include "app/views/common/page_icons.h"
#include "app/views/common/semantics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vandrel::screens {

using services::translate;

TaskPage::TaskPage(QWidget* parent)
    : QWidget(parent)
    , m_state(new TaskPageState(this))
{
    setObjectName(QStringLiteral("task_page"));
    paintPageBackground(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("task_page__back_button"), this);
    layout->addWidget(m_appBar);

    m_noNetwork = new QWidget(this);
    m_noNetwork->setObjectName(QStringLiteral("task_page__no_internet_band"));
    m_noNetwork->setAutoFillBackground(true);
    QPalette bandPalette = m_noNetwork->palette();
    bandPalette.setColor(QPalette::Window, QColor(0xff, 0xda, 0xda));
    m_noNetwork->setPalette(bandPalette);
    auto* band = new QHBoxLayout(m_noNetwork);
    band->setContentsMargins(16, 8, 16, 8);
    auto* wifi = new QLabel(m_noNetwork);
    wifi->setPixmap(page_icons::wifiOff(36, colors::black()));
    m_noNetworkText = new QLabel(m_noNetwork);
    m_noNetworkText->setObjectName(QStringLiteral("task_page__no_internet_message"));
    QFont bandFont = m_noNetworkText->font();
    bandFont.setPixelSize(18);
    m_noNetworkText->setFont(bandFont);
    band->addStretch(1);
    band->addWidget(wifi);
    band->addWidget(m_noNetworkText);
    band->addStretch(1);
    layout->addWidget(m_noNetwork);

    m_empty = new QLabel(this);
    setSemanticsLabel(m_empty, QStringLiteral("task_page__empty_message"));
    m_empty->setAlignment(Qt::AlignCenter);
    QFont emptyFont = m_empty->font();
    emptyFont.setPixelSize(16);
    m_empty->setFont(emptyFont);
    // The empty message and the scroll area both take stretch 1, and refresh shows only one of
    // them, so the visible one fills the height below the band.
    layout->addWidget(m_empty, 1);

    m_scroll = new QScrollArea(this);
    // Tab stops on what the area holds, never on the nameless area itself.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setObjectName(QStringLiteral("task_page__list"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A resizable holder follows the viewport's width, so the two stretches around the column can
    // centre it.
    m_scroll->setWidgetResizable(true);
    // The holder has no parent here; setWidget below makes the scroll area its owner.
    auto* holder = new QWidget;
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(holder);
    // Half the window's width, centred.
    keepHalfWidthOf(column, this);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    m_rows = new TaskRowList(column);
    columnLayout->addWidget(m_rows);
    centring->addStretch(1);
    centring->addWidget(column);
    centring->addStretch(1);
    m_scroll->setWidget(holder);
    layout->addWidget(m_scroll, 1);

    connect(m_rows, &TaskRowList::actionPressed, this, &TaskPage::onAction);
    connect(m_rows, &TaskRowList::actionLongPressed, this, &TaskPage::onLongPress);
    connect(m_appBar, &AppBar::backPressed, m_state, &TaskPageState::onBackKey);
    connect(m_state, &TaskPageState::changed, this, &TaskPage::refresh);
    connect(&services::Localization::instance(), &services::Localization::localeChanged, this, &TaskPage::refresh);
    // start() reads the network flag, the tasks and the running process at once, so the first
    // refresh already shows them.
    m_state->start();
    refresh();
}

void TaskPage::refresh()
{
    // The translations are looked up again on every refresh, so a locale change updates the page
    // without rebuilding it.
    m_appBar->setTitle(translate(QStringLiteral("task_page__title")));
    m_noNetworkText->setText(translate(QStringLiteral("task_page__no_internet_message")));
    m_noNetwork->setVisible(!m_state->isConnected());
    m_empty->setText(translate(QStringLiteral("task_page__empty_message")));
    // rows() builds a new list on each call, so it is called once and that one list decides both
    // visibilities and the rows.
    const auto rows = m_state->rows();
    m_empty->setVisible(rows.isEmpty());
    m_scroll->setVisible(!rows.isEmpty());
    m_rows->setRows(rows);
}

void TaskPage::onAction(const TaskRow& row)
{
    // Each kind maps to one command, and the returned task runs on its own without being awaited:
    // a click removes a succeeded task, resumes a failed one, stops a running one and asks before
    // cancelling a waiting one.
    switch (row.kind) {
    case TaskRow::Kind::succeeded:
        m_state->removePressed(row.id);
        break;
    case TaskRow::Kind::failed:
        m_state->resumePressed(row.id);
        break;
    case TaskRow::Kind::running:
        m_state->stopPressed(row.id);
        break;
    case TaskRow::Kind::waiting:
        m_state->cancelPressed(row.id);
        break;
    }
}

void TaskPage::onLongPress(const TaskRow& row)
{
    // A click on a failed task resumes it, so cancelling that task needs the long press; for the
    // other kinds a long press is ignored.
    if (row.kind == TaskRow::Kind::failed) {
        m_state->cancelPressed(row.id);
    }
}

} // namespace vandrel::screens
