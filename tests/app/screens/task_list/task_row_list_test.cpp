// The task list keeps what each row has loaded: a task's picture is read once while the task is
// listed, whatever happens around it, and a thumbnail as large as a video frame still shows.

#include "app/screens/task_list/task_row_list.h"
#include "app/screens/task_list/task_row_view.h"
#include "app/views/common/long_press_button.h"

#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vandrel::screens;

namespace {

class TaskRowListTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // A thumbnail the size of a video frame, as the create page writes it.
    QString thumbnail(const QString& name, QSize size = QSize(1280, 720))
    {
        QImage frame(size, QImage::Format_RGB32);
        frame.fill(Qt::darkCyan);
        const QString path = m_folder.filePath(name + QStringLiteral(".jpg"));
        EXPECT_TRUE(frame.save(path, "JPG"));
        return path;
    }

    static TaskRow row(const QString& id, const QString& image, TaskRow::Kind kind, double progress = 0)
    {
        TaskRow row;
        row.id = id;
        row.name = id;
        row.image = image;
        row.kind = kind;
        if (kind == TaskRow::Kind::running) {
            row.progress = progress;
        }
        return row;
    }

    static QPixmap pictureOf(TaskRowView* view)
    {
        return view->findChild<QLabel*>(QStringLiteral("task_page__item_image"))->pixmap();
    }

    static TaskRowView* viewOf(const TaskRowList& list, const QString& id)
    {
        for (auto* view : list.views()) {
            if (view->row().id == id) {
                return view;
            }
        }
        return nullptr;
    }

    QTemporaryDir m_folder;
};

TEST_F(TaskRowListTest, ATaskKeepsItsRowAndPictureWhenANewerTaskIsAddedAboveIt)
{
    TaskRowList list;
    const QString older = thumbnail(QStringLiteral("older"));
    list.setRows({ row(QStringLiteral("older"), older, TaskRow::Kind::succeeded) });
    auto* view = viewOf(list, QStringLiteral("older"));
    ASSERT_NE(view, nullptr);
    const qint64 picture = pictureOf(view).cacheKey();
    ASSERT_FALSE(pictureOf(view).isNull());

    list.setRows({ row(QStringLiteral("newer"), thumbnail(QStringLiteral("newer")), TaskRow::Kind::running),
        row(QStringLiteral("older"), older, TaskRow::Kind::succeeded) });
    ASSERT_EQ(list.views().size(), 2);
    EXPECT_EQ(list.views().at(0)->row().id, "newer");
    EXPECT_EQ(list.views().at(1), view);
    EXPECT_EQ(pictureOf(view).cacheKey(), picture);
    EXPECT_FALSE(pictureOf(list.views().at(0)).isNull());

    // The newer one gone, the older one moves up and still keeps its picture.
    list.setRows({ row(QStringLiteral("older"), older, TaskRow::Kind::succeeded) });
    ASSERT_EQ(list.views().size(), 1);
    EXPECT_EQ(list.views().at(0), view);
    EXPECT_EQ(pictureOf(view).cacheKey(), picture);
}

// Progress updates come several times a second while a task runs: they change the ring, not the
// picture or the button's icon.
TEST_F(TaskRowListTest, AProgressUpdateKeepsThePictureAndTheIcon)
{
    TaskRowList list;
    const QString image = thumbnail(QStringLiteral("running"));
    list.setRows({ row(QStringLiteral("running"), image, TaskRow::Kind::running, 10) });
    auto* view = list.views().at(0);
    const qint64 picture = pictureOf(view).cacheKey();
    const qint64 icon = view->actionButton()->icon().cacheKey();

    list.setRows({ row(QStringLiteral("running"), image, TaskRow::Kind::running, 40) });
    EXPECT_EQ(pictureOf(view).cacheKey(), picture);
    EXPECT_EQ(view->actionButton()->icon().cacheKey(), icon);

    list.setRows({ row(QStringLiteral("running"), image, TaskRow::Kind::succeeded) });
    EXPECT_NE(view->actionButton()->icon().cacheKey(), icon);
}

// The row reads the thumbnail at its own small size: a frame too large for the image reader to hold
// whole (here a limit lowered below one 1280x720 frame) still shows.
TEST_F(TaskRowListTest, AThumbnailIsReadAtTheRowsSize)
{
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    TaskRowList list;
    list.setRows({ row(QStringLiteral("large"), thumbnail(QStringLiteral("large")), TaskRow::Kind::waiting) });
    const QPixmap picture = pictureOf(list.views().at(0));
    QImageReader::setAllocationLimit(limit);
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(100, 60));
}

} // namespace
