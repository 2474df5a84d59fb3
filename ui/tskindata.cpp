/*
 * Applies or clears the application-wide style sheet; each activation rereads the file, and an
 * unreadable file gives an empty sheet.
 */
#include "ui/tskindata.h"

#include <QApplication>
#include <QFile>

TSkinData::TSkinData(const QString& styleSheetFile) : m_styleSheetFile(styleSheetFile) {}

void TSkinData::SetActive(bool active)
{
    m_active = active;
    QString sheet;
    if (active) {
        QFile file(m_styleSheetFile);
        if (file.open(QIODevice::ReadOnly))
            sheet = QString::fromUtf8(file.readAll());
    }
    qApp->setStyleSheet(sheet);
}
