// The main of every test program: a Qt application exists for the whole run, so tests can
// build widgets and run event loops; QT_QPA_PLATFORM=offscreen keeps them headless.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
