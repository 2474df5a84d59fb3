// Project1: starts the application and its window.
#include "platform/codepage.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    brasvel::platform::SetAnsiCodePageFromEnvironment();
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Brasvel V2.0"));
    window.show();
    app.exec();
    return 0;
}
