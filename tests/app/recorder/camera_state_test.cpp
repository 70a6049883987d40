// The recording screen's record and its notifier: records compare by value, lists in order, and
// every setter starts from the current record.

#include "app/recorder/camera_state_notifier.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vandrel::recorder;

// Equal records must also hash equally, since both checks are made together.
TEST(CameraStateTest, FreshRecordHoldsTheDefaultsAndAChangeUndoneIsEqualAgain)
{
    CameraStateNotifier notifier;
    const CameraState defaults;
    EXPECT_EQ(notifier.state(), defaults);
    EXPECT_EQ(qHash(notifier.state()), qHash(defaults));
    EXPECT_EQ(defaults.recordStatus, RecordStatus::stop);
    EXPECT_EQ(defaults.recordingTimeString, QStringLiteral("00:00"));
    EXPECT_TRUE(defaults.isRecordBtnEnabled);

    // Switching the flag off and back on yields a record equal to the defaults, so equality goes
    // by field values and not by how many changes were made.
    notifier.setIsRecordBtnEnable(false);
    EXPECT_NE(notifier.state(), defaults);
    notifier.setIsRecordBtnEnable(true);
    EXPECT_EQ(notifier.state(), defaults);
    EXPECT_EQ(qHash(notifier.state()), qHash(defaults));
}

TEST(CameraStateTest, ListsCompareInOrder)
{
    CameraState a;
    CameraState b;
    a.logList = QStringList { QStringLiteral("starRecord"), QStringLiteral("pause") };
    b.logList = QStringList { QStringLiteral("pause"), QStringLiteral("starRecord") };
    EXPECT_NE(a, b);
    // The same two entries in another order give a different record and a different hash.
    EXPECT_NE(qHash(a), qHash(b));
}

TEST(CameraStateTest, EachChangeReplacesTheRecordAndKeepsEarlierChanges)
{
    CameraStateNotifier notifier;
    QSignalSpy changes(&notifier, &CameraStateNotifier::stateChanged);
    const CameraState before = notifier.state();

    // Each setter takes a whole value, so a caller appends to a copy of the current list and sets
    // it back; setting a new list alone would drop earlier entries.
    auto log = notifier.state().logList;
    log.append(QStringLiteral("starRecord"));
    notifier.setLogList(log);
    log = notifier.state().logList;
    log.append(QStringLiteral("pause-pathExist:true-path:a.mp4"));
    notifier.setLogList(log);
    notifier.setRecordingStatus(RecordStatus::pause);

    // One stateChanged per setter call, three calls in all.
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(notifier.state().logList,
        QStringList({ QStringLiteral("starRecord"), QStringLiteral("pause-pathExist:true-path:a.mp4") }));
    EXPECT_EQ(notifier.state().recordStatus, RecordStatus::pause);
    // A record taken earlier is untouched.
    EXPECT_TRUE(before.logList.isEmpty());
    EXPECT_EQ(before.recordStatus, RecordStatus::stop);
}

TEST(CameraStateTest, TextFormsNameTheStatusAndEveryField)
{
    // A status prints as "RecordStatus." followed by its name.
    EXPECT_EQ(toString(RecordStatus::recording), QStringLiteral("RecordStatus.recording"));
    EXPECT_EQ(toString(RecordStatus::pause), QStringLiteral("RecordStatus.pause"));
    // The record's text form names each listed field, with an empty list shown as "[]" and a false
    // flag as "false".
    const auto text = CameraState {}.toString();
    for (const char* field : { "isCameraInit", "recordStatus: RecordStatus.stop", "videoList: []", "logList",
             "isShowWaitingDialog: false" }) {
        EXPECT_TRUE(text.contains(QLatin1String(field))) << field;
    }
}

TEST(CameraStateTest, TwoNotifiersStartFromTheDefaults)
{
    {
        CameraStateNotifier first;
        first.setVideoList({ QStringLiteral("a.mp4") });
        first.setRecordingStatus(RecordStatus::recording);
    }
    CameraStateNotifier second;
    // A new notifier starts from the defaults, whatever an earlier, destroyed notifier was set to.
    EXPECT_EQ(second.state(), CameraState {});
}
