// Window tests need one QApplication that outlives every test and ends before the program does.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char* argv[])
{
    // Also when CTest lists the tests, where no display exists.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
