#pragma once
// Open and save dialogs that live as long as the window and offer the last file name and filter again.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace brasvel::ui
{

enum class FileDialogKind { Open, OpenMany, Save };

struct FileDialogRequest {
    FileDialogKind kind;
    QString title;
    QStringList nameFilters; // as handed to QFileDialog
    QString selectedFilter;
    QString fileName; // offered again from the last use
    QString defaultSuffix;
};

// Tests choose files here instead of on screen: the chosen paths, or nullopt for cancel. An empty responder
// restores the real dialogs.
using FileDialogResponder = std::function<std::optional<QStringList>(const FileDialogRequest&)>;
void SetFileDialogResponder(FileDialogResponder responder);

// "Text (*.txt)|*.txt|All Files(*.*)|*.*" -> {"Text (*.txt) (*.txt)", "All Files(*.*) (*.*)"}: each
// description is shown as written while the dialog filters by the patterns after its '|'.
QStringList NameFiltersFrom(const QString& descriptionsAndPatterns);

class TFileDialog
{
public:
    // `defaultExt` is given with its dot (".txt"), the extension of a name typed without one.
    TFileDialog(FileDialogKind kind, const QString& filter, const QString& title = {},
                const QString& defaultExt = {});

    // Runs the dialog modally; true when the user confirmed.
    bool Execute(QWidget* owner);
    QString FileName() const { return m_fileName; }
    QStringList Files() const { return m_files; }

private:
    FileDialogRequest Request() const;

    FileDialogKind m_kind;
    QStringList m_nameFilters;
    QString m_title;
    QString m_defaultSuffix;
    QString m_selectedFilter;
    QString m_fileName;
    QStringList m_files;
};

} // namespace brasvel::ui
