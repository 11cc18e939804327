// Program entry: the application, the main window and the message loop.
#include <QApplication>

#include "app/Unit1.h"

int main(int argc, char** argv)
{
    PrepareApplication();
    QApplication app(argc, argv);
    CreateMainWindow();
    const int result = QApplication::exec();
    delete Form1;  // the teardown: timer, context, quadric
    return result;
}
