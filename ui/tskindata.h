#pragma once

#include <QString>

// Draws the whole application with a skin, a Qt style sheet, while active.
class TSkinData
{
public:
    explicit TSkinData(const QString& styleSheetFile);

    bool Active() const { return m_active; }
    void SetActive(bool active);

private:
    QString m_styleSheetFile;
    bool m_active = false;
};
