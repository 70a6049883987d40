// The create-workflow page with one and with several videos, its cancel question, and the three
// pickers with a filter typed.

#include "app/screens/create/create_select_page.h"
#include "app/screens/create/create_setting_page.h"
#include "app/services/video/video_entity.h"
#include "app/views/common/video_view.h"
#include "app/views/desktop/filter_text_field.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/app/screens/create/create_fakes.h"
#include "tests/screenshots/page_screenshot.h"
#include "tests/screenshots/ui_scenes.h"
#include "tests/support/wait_bound.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace vandrel::test_support {

namespace {

using screens::CreateSettingPage;

// Locale-specific sample data: the workspace groups and languages the fakes serve, a workflow
// name, and the filter text typed into each of the three pickers.
struct CreateSamples {
    QList<services::VandrelWorkspaceGroup> groups;
    QList<services::WorkflowLanguage> languages;
    QString name;
    QString groupFilter;
    QString workspaceFilter;
    QString languageFilter;
};

CreateSamples createSamplesFor(const QString& localeTag)
{
    // Any tag other than "zh-CN" gets the English samples.
    if (localeTag == QStringLiteral("zh-CN")) {
        return {
            { { "g1", "全球", { { "w1", "通用", false }, { "w2", "生产线培训", false }, { "w3", "管理层", true } } },
                { "g2", "第二车间", { { "w4", "装配", false } } }, { "g3", "全球质量", {} } },
            { { "zh-CN", "中文（简体）" }, { "en", "英语" }, { "ja", "日语" }, { "de", "德语" } }, "更换滤芯", "全球",
            "生产", "英"
        };
    }
    return { { { "g1", "Global",
                   { { "w1", "General", false }, { "w2", "Line training", false }, { "w3", "Management", true } } },
                 { "g2", "Plant North", { { "w4", "Assembly", false } } }, { "g3", "Global Quality", {} } },
        { { "en", "English" }, { "zh-CN", "Chinese (Simplified)" }, { "ja", "Japanese" }, { "de", "German" } },
        "Replacing the filter", "glo", "line", "ese" };
}

// Fakes that hold the samples, kept for the life of the program (the pages keep their services).
CreateFakes& fakesFor(const CreateSamples& samples)
{
    // Static because the pages keep their services. seed() runs on every call, so each scene
    // starts from the seeded state plus these samples.
    static CreateFakes fakes;
    fakes.seed();
    fakes.workspaceGroups->groups = samples.groups;
    // Both ids, "g1" and "w2", exist in both sample sets.
    fakes.workspaceGroups->preferredGroup = QStringLiteral("g1");
    fakes.workspaceGroups->preferredWorkspace = QStringLiteral("w2");
    fakes.config->languages = samples.languages;
    // Both sample lists start with the locale's own language, "zh-CN" or "en", and that language
    // is made the preferred one.
    fakes.config->preferred = samples.languages.first().id;
    fakes.config->aiLists = services::AiLanguageCodeList { { samples.languages.first().id }, {} };
    return fakes;
}

// Every entity shares one clip and one thumbnail. Durations step by 31 seconds: with a count of 3
// they are 125, 156 and 187.
QList<std::shared_ptr<services::VideoEntity>> entries(const QString& workDir, int count)
{
    const QString clip = makeClip(workDir);
    const QString thumbnail = makeThumbnail(workDir);
    QList<std::shared_ptr<services::VideoEntity>> list;
    for (int i = 0; i < count; ++i) {
        auto entity = std::make_shared<services::VideoEntity>(false, clip, services::VideoEntity::Services {});
        entity->info().setValue(services::VideoEntityInfo(125.0 + 31 * i, QStringList { thumbnail }));
        list.append(entity);
    }
    return list;
}

QImage renderCreatePage(const QString& workDir, const CreateSamples& samples, int count,
    const std::function<void(CreateSettingPage&)>& arrange)
{
    auto& fakes = fakesFor(samples);
    // The page is handed to render, which pushes it onto its navigator.
    auto* page = new CreateSettingPage(entries(workDir, count), false, fakes.services());
    return PageScreenshot::render(
        page,
        [page, arrange](engine::Navigator&) {
            // The page loads its choices a few turns of the event loop after it shows.
            (void)QTest::qWaitFor([page] { return page->state()->selectedWorkspace().has_value(); }, kHangMs);
            if (arrange) {
                arrange(*page);
            }
        },
        [page] {
            const auto* preview = page->findChild<screens::VideoView*>();
            return preview == nullptr || !preview->isLoading();
        });
}

QImage renderPicker(screens::CreateSelectPage* page, const QString& filter)
{
    // The text is set and the handler is also called directly, so the list is filtered before the
    // picture is taken.
    return PageScreenshot::render(page, [page, filter](engine::Navigator&) {
        page->filterField()->setText(filter);
        page->onFilterChanged(filter);
    });
}

// Each scene's lambda captures the samples and the work directory by value, because scenes render
// later, after this provider has returned.
const SceneProviderRegistration registration([](const QString& localeTag, const QString& workDir) {
    const CreateSamples s = createSamplesFor(localeTag);
    QList<UiScene> scenes;
    scenes.append(
        { QStringLiteral("create_setting_page_single"), [workDir, s] { return renderCreatePage(workDir, s, 1, {}); } });
    scenes.append({ QStringLiteral("create_setting_page_several"),
        [workDir, s] {
            // The second of three thumbnails is selected, the name is set both in the field and in
            // the page state, and the AI toolkit is switched on.
            return renderCreatePage(workDir, s, 3, [s](CreateSettingPage& page) {
                page.state()->thumbnailPress(1);
                page.findChild<QLineEdit*>(QStringLiteral("create_setting_page__workflow_name_input"))->setText(s.name);
                page.state()->setNameText(s.name);
                page.state()->enableAIToolkitPress(true);
            });
        } });
    scenes.append({ QStringLiteral("create_setting_page_cancel_dialog"), [workDir, s] {
                       return renderCreatePage(workDir, s, 2, [](CreateSettingPage& page) {
                           // The question is searched for in the whole window rather than the
                           // page, waiting up to kHangMs for its yes button.
                           page.confirmCancel();
                           (void)QTest::qWaitFor(
                               [&page] {
                                   return page.window()->findChild<QWidget*>(QStringLiteral("page_dialog__yes_button"))
                                       != nullptr;
                               },
                               kHangMs);
                       });
                   } });
    scenes.append({ QStringLiteral("create_select_workspace_group_page"), [s] {
                       return renderPicker(
                           new screens::CreateSelectWorkspaceGroupPage(s.groups, s.groups.first()), s.groupFilter);
                   } });
    scenes.append({ QStringLiteral("create_select_workspace_page"), [s] {
                       // The second workspace of the first group is passed as the selection. The
                       // two workspace scenes differ only in their filter, empty versus typed.
                       const auto& workspaces = s.groups.first().workspaces;
                       return renderPicker(
                           new screens::CreateSelectWorkspacePage(workspaces, workspaces[1]), QString());
                   } });
    scenes.append({ QStringLiteral("create_select_workspace_page_filtered"), [s] {
                       const auto& workspaces = s.groups.first().workspaces;
                       return renderPicker(
                           new screens::CreateSelectWorkspacePage(workspaces, workspaces[1]), s.workspaceFilter);
                   } });
    scenes.append({ QStringLiteral("create_select_language_page"), [s] {
                       return renderPicker(
                           new screens::CreateSelectLanguagePage(s.languages, s.languages.first()), s.languageFilter);
                   } });
    return scenes;
});

} // namespace

} // namespace vandrel::test_support
