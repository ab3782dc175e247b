#include <QApplication>

#include <gtest/gtest.h>

// Every test runs inside a Qt application object so that timers, queued calls and widgets work; the offscreen
// platform is set by the test registration.
int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
