/*
 * Lays out the create settings page and keeps it in step with a CreateSettingState, which holds
 * the videos, the selected settings and the logic. User actions flow one way: button, strip and
 * field signals call the state's presses, and presses that return coroutines are started through
 * run. Changes flow back the other way: each changed signal calls rebuild, which reads the state
 * and refreshes the preview, thumbnails, header, name field, the three setting rows and the
 * enabled flags. The page also has methods that push select pages and editors, show dialogs,
 * replace itself with the task page or close; each finds the navigator from the page and answers
 * nothing when there is none. showEvent starts the state once, after the page first appears.
 */
#include "app/screens/create/create_setting_page.h"

#include "app/screens/create/create_page_routes.h"
#include "app/screens/create/create_select_page.h"
#include "app/screens/create/thumbnail_strip.h"
#include "app/services/localization/localization.h"
#include "app/services/video/video_entity.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/error_dialog.h"
#include "app/views/common/icons.h"
#include "app/views/common/page_dialog.h"
#include "app/views/common/selection_view.h"
#include "app/views/common/semantics.h"
#include "app/views/common/video_view.h"
#include "app/views/desktop/html_text.h"
#include "app/views/desktop/keyboard_auto_dismiss_desktop.h"
#include "platform/engine/navigation/navigator.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vandrel::screens {

using services::translate;

namespace {

// A 1 px light grey rule between sections.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(colors::lightGrey().name()));
    return line;
}

// A 36 px square with an 18 px radius draws as a circle; when disabled, its border fades to light
// grey.
QToolButton* roundButton(const QPixmap& icon, const QString& label, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    setSemanticsLabel(button, label);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(36, 36);
    button->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 18px; }"
                                         "QToolButton:disabled { border-color: %2; }")
                              .arg(colors::grey().name(), colors::lightGrey().name()));
    return button;
}

// The one colour argument fills both %1 places, so text and border match.
QPushButton* outlinedButton(
    const QPixmap& icon, const QString& text, const QString& label, const QColor& color, QWidget* parent)
{
    auto* button = new QPushButton(QIcon(icon), text, parent);
    setSemanticsLabel(button, label);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 4px; padding: 6px 14px; }"
                       "QPushButton:disabled { color: %2; border-color: %2; }")
            .arg(color.name(), colors::lightGrey().name()));
    return button;
}

// A flat blue text button that turns grey when disabled.
QPushButton* textButton(const QString& text, const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    setSemanticsLabel(button, label);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 10px; font-size: 16px; }"
                                         "QPushButton:disabled { color: %2; }")
                              .arg(colors::blue().name(), colors::grey().name()));
    return button;
}

// Fire-and-forget for button handlers: the state's coroutines guard their own lifetime.
void run(QCoro::Task<> task)
{
    (void)task;
}

} // namespace

CreateSettingPage::CreateSettingPage(QList<std::shared_ptr<services::VideoEntity>> videoEntities, bool isCamera,
    CreateSettingState::Services services, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("create_setting_page"));
    // The state is created first because the columns built below read its videos and camera flag.
    m_state = new CreateSettingState(std::move(videoEntities), isCamera, std::move(services), this, this);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, colors::white());
    setPalette(background);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* appBar = new QHBoxLayout;
    appBar->setContentsMargins(8, 4, 8, 4);
    m_back = textButton(translate(QStringLiteral("create_setting_page__back_button_caption")),
        QStringLiteral("create_setting_page__back_button"), content);
    // The same handler the system back action reaches through open.
    connect(m_back, &QPushButton::clicked, this, [this] { run(m_state->onBackKey()); });
    appBar->addWidget(m_back);
    appBar->addStretch(1);
    m_upload = textButton(translate(QStringLiteral("create_setting_page__upload_button_caption")),
        QStringLiteral("create_setting_page__upload_button"), content);
    // Upload is a coroutine press, started and not awaited.
    connect(m_upload, &QPushButton::clicked, this, [this] { run(m_state->uploadPress()); });
    appBar->addWidget(m_upload);
    layout->addLayout(appBar);

    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    // Each column takes half of the window whatever its content would like.
    for (auto* column : { buildLeftColumn(), buildRightColumn() }) {
        // With the horizontal size hints ignored, only the equal stretch factors decide the split.
        column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        columns->addWidget(column, 1);
    }
    layout->addLayout(columns, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // m_keyboard wraps all content, and dismissKeyboard uses its focus sink.
    m_keyboard = new KeyboardAutoDismissDesktop(content, this);
    outer->addWidget(m_keyboard);

    // Every state change rebuilds the whole view from the state.
    connect(m_state, &CreateSettingState::changed, this, &CreateSettingPage::rebuild);
    connect(m_state, &CreateSettingState::nameTextReplaced, this, [this](const QString& text) {
        // A programmatic change is not an edit: textEdited stays quiet.
        m_name->setText(text);
    });
    // First fill from the state; every widget that rebuild touches exists by now.
    rebuild();
}

CreateSettingPage::~CreateSettingPage() = default;

QCoro::Task<> CreateSettingPage::open(engine::Navigator& navigator,
    QList<std::shared_ptr<services::VideoEntity>> videoEntities, bool isCamera, CreateSettingState::Services services)
{
    // Held in a QPointer because the back callback can outlive the page.
    QPointer<CreateSettingPage> page = new CreateSettingPage(std::move(videoEntities), isCamera, std::move(services));
    engine::RouteOptions options;
    options.onBackRefused = [page] {
        if (page) {
            run(page->state()->onBackKey());
        }
    };
    // Returns once the page's route is popped; no value comes back.
    co_await navigator.push(page, std::move(options));
}

QWidget* CreateSettingPage::buildLeftColumn()
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("create_setting_page__videos"));
    column->setAutoFillBackground(true);
    QPalette dark = column->palette();
    dark.setColor(QPalette::Window, QColor(0x21, 0x21, 0x21));
    dark.setColor(QPalette::WindowText, colors::white());
    column->setPalette(dark);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(4);

    const auto& entries = m_state->videoEntities();
    // Starts on the first video, or with no path when the list is empty; rebuild then moves it to
    // the selected one.
    m_preview = new VideoView(entries.isEmpty() ? QString() : entries.first()->file(), column);
    layout->addWidget(m_preview);

    ThumbnailStrip::Handlers handlers;
    // A tap selects by position; a drag reports its from and to positions for the state to
    // reorder.
    handlers.onTap = [this](int position) { m_state->thumbnailPress(position); };
    handlers.onReorder = [this](int from, int to) { m_state->onVideoReorder(from, to); };
    m_strip = new ThumbnailStrip(std::move(handlers), column);
    m_strip->setMinimumHeight(120);
    layout->addWidget(m_strip, 1);

    // Camera pages get no gallery button, which leaves m_gallery null; rebuild checks for that.
    if (!m_state->isCamera()) {
        m_gallery = new QPushButton(QIcon(icons::upload(20, colors::white())),
            translate(QStringLiteral("create_setting_page__gallery_button_caption")), column);
        setSemanticsLabel(m_gallery, QStringLiteral("create_setting_page__gallery_button"));
        m_gallery->setStyleSheet(
            QStringLiteral("QPushButton { color: white; border: 1px solid white; border-radius: 4px;"
                           " padding: 6px 14px; }"
                           "QPushButton:disabled { color: #757575; border-color: #757575; }"));
        connect(m_gallery, &QPushButton::clicked, this, [this] { run(m_state->galleryPress()); });
        layout->addWidget(m_gallery, 0, Qt::AlignHCenter);
    }
    return column;
}

QWidget* CreateSettingPage::buildRightColumn()
{
    auto* scroll = new QScrollArea;
    // Tab stops on what the area holds, never on the nameless area itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 8, 20, 16);
    layout->setSpacing(10);

    m_header = new QWidget(column);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    // rebuild fills this with marked-up text when the state has a header title.
    m_headerTitle = new HtmlText(QString(), m_header);
    m_headerTitle->setObjectName(QStringLiteral("create_setting_page__title"));
    header->addWidget(m_headerTitle, 1);
    m_previous = roundButton(
        icons::arrowBack(20, colors::black()), QStringLiteral("create_setting_page__previous_button"), m_header);
    // Previous and next are plain calls, with no task to start.
    connect(m_previous, &QToolButton::clicked, this, [this] { m_state->previousPress(); });
    header->addWidget(m_previous);
    m_next = roundButton(
        icons::arrowForward(20, colors::black()), QStringLiteral("create_setting_page__next_button"), m_header);
    connect(m_next, &QToolButton::clicked, this, [this] { m_state->nextPress(); });
    header->addWidget(m_next);
    layout->addWidget(m_header);

    auto* nameTitle = new QLabel(translate(QStringLiteral("create_setting_page__workflow_name_section_title")), column);
    nameTitle->setObjectName(QStringLiteral("create_setting_page__workflow_name_section_title"));
    nameTitle->setWordWrap(true);
    QPalette grey = nameTitle->palette();
    grey.setColor(QPalette::WindowText, colors::grey());
    nameTitle->setPalette(grey);
    layout->addWidget(nameTitle);
    m_name = new QLineEdit(column);
    setSemanticsLabel(m_name, QStringLiteral("create_setting_page__workflow_name_input"));
    m_name->setFrame(false);
    // Seeded once here; later programmatic changes arrive through nameTextReplaced.
    m_name->setText(m_state->nameText());
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(18);
    m_name->setFont(nameFont);
    // textEdited fires only for user edits, so only those reach setNameText.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_state->setNameText(text); });
    // Return ends the edit, as a "done" key does.
    connect(m_name, &QLineEdit::returnPressed, this, [this] { run(dismissKeyboard()); });
    layout->addWidget(m_name);

    layout->addWidget(divider(column));
    auto* sectionTitle
        = new QLabel(translate(QStringLiteral("create_setting_page__setting_section_title")).toUpper(), column);
    sectionTitle->setObjectName(QStringLiteral("create_setting_page__setting_section_title"));
    sectionTitle->setWordWrap(true);
    sectionTitle->setPalette(grey);
    layout->addWidget(sectionTitle);
    layout->addWidget(divider(column));

    auto* settings = new QWidget(column);
    // Holds the three setting rows, which showSettingRow creates and replaces at positions 0 to 2.
    m_settings = new QVBoxLayout(settings);
    m_settings->setContentsMargins(0, 0, 0, 0);
    m_settings->setSpacing(10);
    layout->addWidget(settings);

    m_aiRow = new QWidget(column);
    auto* aiLayout = new QHBoxLayout(m_aiRow);
    aiLayout->setContentsMargins(0, 0, 0, 0);
    m_aiToolkit
        = new QCheckBox(translate(QStringLiteral("create_setting_page__ai_summary_switch_description")), m_aiRow);
    setSemanticsLabel(m_aiToolkit, QStringLiteral("create_setting_page__ai_summary_switch"));
    // Every change counts, not only a click: an assistive tool's toggle action changes the box without one.
    connect(m_aiToolkit, &QCheckBox::toggled, this, [this](bool checked) { m_state->enableAIToolkitPress(checked); });
    aiLayout->addWidget(m_aiToolkit, 1);
    layout->addWidget(m_aiRow);

    auto* infoRow = new QHBoxLayout;
    auto* infoIcon = new QLabel(column);
    infoIcon->setPixmap(icons::info(18, colors::grey()));
    infoIcon->setAlignment(Qt::AlignTop);
    infoRow->addWidget(infoIcon);
    auto* infoText = new QLabel(translate(QStringLiteral("create_setting_page__setting_section_description")), column);
    infoText->setObjectName(QStringLiteral("create_setting_page__setting_section_description"));
    infoText->setWordWrap(true);
    infoText->setPalette(grey);
    infoRow->addWidget(infoText, 1);
    layout->addLayout(infoRow);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_edit = outlinedButton(icons::edit(18, colors::blue()),
        translate(QStringLiteral("create_setting_page__edit_button_caption")),
        QStringLiteral("create_setting_page__edit_button"), colors::blue(), column);
    // Edit and remove start coroutine presses, and rebuild enables them together with upload and
    // back.
    connect(m_edit, &QPushButton::clicked, this, [this] { run(m_state->editPress()); });
    actions->addWidget(m_edit);
    m_remove = outlinedButton(icons::close(18, colors::red()),
        translate(QStringLiteral("create_setting_page__remove_button_caption")),
        QStringLiteral("create_setting_page__remove_button"), colors::red(), column);
    connect(m_remove, &QPushButton::clicked, this, [this] { run(m_state->removePress()); });
    actions->addWidget(m_remove);
    actions->addStretch(1);
    layout->addLayout(actions);
    layout->addStretch(1);

    scroll->setWidget(column);
    return scroll;
}

void CreateSettingPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // m_started keeps start to the first show, even if the page is hidden and shown again.
    if (!m_started) {
        // The zero-length timer runs start after the current event, and with m_state as its
        // context the call is dropped if the state is destroyed first.
        m_started = true;
        // After the first frame, as the page's start-up asks.
        QTimer::singleShot(0, m_state, [state = m_state] { state->start(); });
    }
}

void CreateSettingPage::rebuild()
{
    const auto& entries = m_state->videoEntities();
    const int selected = m_state->selectedIndex();
    const bool editable = m_state->isEditable();
    // Guarded by isEmpty because it indexes entries[selected], so selected must lie in range. The
    // path is set only when it changed, so a rebuild for another reason leaves the preview alone.
    if (!entries.isEmpty() && m_preview->path() != entries[selected]->file()) {
        m_preview->setPath(entries[selected]->file());
    }
    // The strip gets the whole list and the selection on every rebuild.
    m_strip->setEntries(entries, selected);
    if (m_gallery != nullptr) {
        // Skipped on camera pages, where m_gallery is null.
        m_gallery->setEnabled(m_state->canAddVideos());
    }

    const auto title = m_state->headerTitle();
    // No title hides the header together with its previous and next buttons.
    m_header->setVisible(title.has_value());
    if (title) {
        m_headerTitle->setMarkedUpText(*title);
    }
    // Enabled only where the state allows moving the selection.
    m_previous->setEnabled(m_state->canSelectPrevious());
    m_next->setEnabled(m_state->canSelectNext());
    m_name->setPlaceholderText(m_state->nameHint());
    // When not editable, the name stays visible but read-only.
    m_name->setReadOnly(!editable);
    rebuildSettings();

    m_aiRow->setVisible(m_state->isAIToolkitAvailable());
    {
        // Blocks toggled while syncing, so setting the box from the state is not sent back as a
        // press.
        const QSignalBlocker showingOnly(m_aiToolkit);
        m_aiToolkit->setChecked(m_state->isAIToolkitEnabled());
    }
    // These four follow isEditable; previous, next and the setting rows do not.
    m_upload->setEnabled(editable);
    m_back->setEnabled(editable);
    m_edit->setEnabled(editable);
    m_remove->setEnabled(editable);
}

void CreateSettingPage::rebuildSettings()
{
    const auto& group = m_state->selectedWorkspaceGroup();
    const auto& workspace = m_state->selectedWorkspace();
    const auto& language = m_state->selectedWorkflowLanguage();
    // Row 0, the workspace group, never shows a lock.
    showSettingRow(0, QStringLiteral("create_setting_page__workspace_group_selection"),
        { translate(QStringLiteral("create_setting_page__workspace_group_section_title")),
            group ? group->name : QString(), false },
        [this] { return m_state->workspaceGroupPress(); });
    // Row 1 shows a lock when the selected workspace's private_ is set.
    showSettingRow(1, QStringLiteral("create_setting_page__workspace_selection"),
        { translate(QStringLiteral("create_setting_page__workspace_section_title")),
            workspace ? workspace->name : QString(), workspace && workspace->private_ },
        [this] { return m_state->workspacePress(); });
    // Row 2 labels the language through languageLabel and is empty when none is selected.
    showSettingRow(2, QStringLiteral("create_setting_page__language_selection"),
        { translate(QStringLiteral("create_setting_page__language_section_title")),
            language ? CreateSettingState::languageLabel(*language) : QString(), false },
        [this] { return m_state->languagePress(); });
}

void CreateSettingPage::showSettingRow(
    int index, const QString& semanticsLabel, SettingRowContent content, std::function<QCoro::Task<>()> press)
{
    // One slot per position 0 to 2; the index must stay inside that array.
    auto& row = m_settingRows[std::size_t(index)];
    // Equal content keeps the existing view, so a rebuild recreates only rows whose title, value
    // or lock changed.
    if (row.view && row.shown == content) {
        return;
    }
    auto* view = new SelectionView(semanticsLabel, content.title, content.value,
        content.locked ? QIcon(icons::lock(20, colors::black())) : QIcon(), [press] { run(press()); });
    if (row.view) {
        // The layout hands back the item that held the old row; it is ours to delete.
        delete m_settings->replaceWidget(row.view, view);
        // Deleting the layout item leaves its widget, so the old row is deleted here.
        delete row.view.data();
    } else {
        // On the first fill, rebuildSettings adds rows in order 0, 1, 2, so index matches the
        // layout position.
        m_settings->insertWidget(index, view);
    }
    // Kept for the comparison at the next rebuild.
    row = { view, std::move(content) };
}

QCoro::Task<> CreateSettingPage::dismissKeyboard()
{
    // Hands the wrapper's focus sink to dismiss, as the select page does.
    co_await KeyboardAutoDismissDesktop::dismiss(m_keyboard->focusSink());
}

QCoro::Task<std::optional<int>> CreateSettingPage::pickWorkspaceGroup(
    QList<services::VandrelWorkspaceGroup> groups, std::optional<services::VandrelWorkspaceGroup> selected)
{
    // Each picker answers nothing when the page has no navigator. Otherwise it resolves with the
    // position picked in the list it was given, or with nothing on back.
    auto* navigator = engine::Navigator::of(this);
    if (navigator == nullptr) {
        co_return std::nullopt;
    }
    // The select page is created here and handed to the navigator on push.
    co_return co_await CreateSelectPage::open(*navigator, new CreateSelectWorkspaceGroupPage(groups, selected));
}

QCoro::Task<std::optional<int>> CreateSettingPage::pickWorkspace(
    QList<services::VandrelWorkspace> workspaces, std::optional<services::VandrelWorkspace> selected)
{
    auto* navigator = engine::Navigator::of(this);
    if (navigator == nullptr) {
        co_return std::nullopt;
    }
    co_return co_await CreateSelectPage::open(*navigator, new CreateSelectWorkspacePage(workspaces, selected));
}

QCoro::Task<std::optional<int>> CreateSettingPage::pickLanguage(
    QList<services::WorkflowLanguage> languages, std::optional<services::WorkflowLanguage> selected)
{
    auto* navigator = engine::Navigator::of(this);
    if (navigator == nullptr) {
        co_return std::nullopt;
    }
    co_return co_await CreateSelectPage::open(*navigator, new CreateSelectLanguagePage(languages, selected));
}

QCoro::Task<std::optional<CreateEditResult>> CreateSettingPage::openEditor(
    QString path, bool timeline, std::shared_ptr<services::ValueNotifier<bool>> ipBlocked)
{
    auto* navigator = engine::Navigator::of(this);
    // Without a navigator, no editor opens and nothing is returned.
    if (navigator == nullptr) {
        co_return std::nullopt;
    }
    co_return co_await openVideoEditor(*navigator, path, timeline, ipBlocked);
}

void CreateSettingPage::showError(services::AppError error)
{
    // The dialog's show task is started and not awaited.
    run(ErrorDialog(this, std::move(error), QStringLiteral("OK")).show());
}

QCoro::Task<std::optional<bool>> CreateSettingPage::confirmCancel()
{
    // Translations are HTML-escaped because the label is rich text; only the span is markup, and
    // it colours the second part red.
    const auto escaped = [](const QString& key) { return translate(key).toHtmlEscaped(); };
    auto* content = new QLabel(escaped(QStringLiteral("create_overview_page__cancel_workflow_dialog_message_part_1"))
        + QStringLiteral("<span style=\"color:%1\">").arg(colors::red().name())
        + escaped(QStringLiteral("create_overview_page__cancel_workflow_dialog_message_part_2"))
        + QStringLiteral("</span>")
        + escaped(QStringLiteral("create_overview_page__cancel_workflow_dialog_message_part_3")));
    content->setObjectName(QStringLiteral("create_overview_page__cancel_workflow_dialog_message"));
    content->setTextFormat(Qt::RichText);
    content->setWordWrap(true);
    content->setAlignment(Qt::AlignCenter);
    auto* dialog = new PageDialog(this, content, nullptr,
        translate(QStringLiteral("create_overview_page__cancel_workflow_dialog_yes_button_caption")),
        translate(QStringLiteral("create_overview_page__cancel_workflow_dialog_no_button_caption")));
    // Answers whatever the dialog's show yields.
    co_return co_await dialog->show();
}

void CreateSettingPage::replaceWithTaskPage()
{
    // Swaps this page's route for a new task page.
    if (auto* navigator = engine::Navigator::of(this)) {
        // The task list's own result is nobody's concern here.
        navigator->replaceRoute(makeTaskPage());
    }
}

void CreateSettingPage::close()
{
    if (auto* navigator = engine::Navigator::of(this)) {
        // Pops with no value, which ends the await in open.
        navigator->popRoute(this);
    }
}

} // namespace vandrel::screens
