// SPDX-License-Identifier: MIT
// Window tests run the real program window in this process (under the
// display the test script started), so they need one QApplication for all.
#include <gtest/gtest.h>

#include <QApplication>

#include "window/Unit1.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))  // listing needs no display
        return RUN_ALL_TESTS();
    PrepareApplication();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
