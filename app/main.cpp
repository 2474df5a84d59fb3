// Project1: starts the application and runs its one window.
#include "platform/codepage.h"
#include "ui/qtform1.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char* argv[])
{
    brasvel::platform::SetAnsiCodePageFromEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brasvel"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));
    QApplication::setOrganizationName(QStringLiteral("Brasvel"));

    // Qt's own texts (buttons, file dialogs) in Chinese.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    brasvel::ui::QtForm1 form;
    form.show();
    app.exec();
    return 0;
}
