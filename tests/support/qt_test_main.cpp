// GoogleTest main for suites that need Qt: the application object exists before any test runs.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VandrelTests"));
    QApplication::setApplicationName(QStringLiteral("VandrelCaptureTests"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
