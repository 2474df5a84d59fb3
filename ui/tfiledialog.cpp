/*
 * Builds Qt file dialogs from a '|'-separated filter string, and each TFileDialog remembers the
 * last chosen file and filter so that the next Execute offers them again. Execute first builds a
 * FileDialogRequest from that remembered state. When a responder is set, it answers the request in
 * place of QFileDialog. Only a confirmed, non-empty choice updates the remembered files, name and
 * filter.
 */
#include "ui/tfiledialog.h"

#include <QFileDialog>

namespace brasvel::ui
{
namespace
{

// A function-local static, so the responder exists on first use whatever the order of
// initialisation; it stays empty until SetFileDialogResponder sets one.
FileDialogResponder& Responder()
{
    static FileDialogResponder responder;
    return responder;
}

} // namespace

void SetFileDialogResponder(FileDialogResponder responder)
{
    Responder() = std::move(responder);
}

QStringList NameFiltersFrom(const QString& descriptionsAndPatterns)
{
    const QStringList parts = descriptionsAndPatterns.split(QLatin1Char('|'));
    QStringList filters;
    // Parts come in description and pattern pairs, and a trailing description without patterns is
    // dropped; for example "Text|*.txt;*.log" gives "Text (*.txt *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Inside the parentheses QFileDialog separates patterns by blanks, not by ';'. To the users "*.*"
        // means every file, names without a dot included.
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        }
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

// A leading dot is stripped from the default extension, so ".txt" and "txt" both give the suffix
// "txt".
TFileDialog::TFileDialog(FileDialogKind kind, const QString& filter, const QString& title,
                         const QString& defaultExt)
    : m_kind(kind), m_nameFilters(NameFiltersFrom(filter)), m_title(title),
      m_defaultSuffix(defaultExt.startsWith(QLatin1Char('.')) ? defaultExt.mid(1) : defaultExt)
{
}

FileDialogRequest TFileDialog::Request() const
{
    // Before any confirmed choice the first filter is preselected; after one, the filter last
    // confirmed is preselected.
    return {m_kind,
            m_title,
            m_nameFilters,
            m_selectedFilter.isEmpty() && !m_nameFilters.isEmpty() ? m_nameFilters.first() : m_selectedFilter,
            m_fileName,
            m_defaultSuffix};
}

bool TFileDialog::Execute(QWidget* owner)
{
    const FileDialogRequest request = Request();
    std::optional<QStringList> chosen;
    QString selectedFilter = request.selectedFilter;
    // A set responder replaces the on-screen dialog, and the selected filter then stays the one
    // that was requested.
    if (Responder()) {
        chosen = Responder()(request);
    } else {
        QFileDialog dialog(owner, request.title);
        // Qt's own dialog shows the filter descriptions exactly as written (native ones rewrite them).
        dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
        dialog.setNameFilters(request.nameFilters);
        dialog.selectNameFilter(request.selectedFilter);
        switch (m_kind) {
        case FileDialogKind::Open:
            // A typed name is taken whether or not such a file exists.
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            break;
        case FileDialogKind::OpenMany:
            dialog.setFileMode(QFileDialog::ExistingFiles);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            break;
        case FileDialogKind::Save:
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(request.defaultSuffix);
            break;
        }
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        if (dialog.exec() == QDialog::Accepted) {
            chosen = dialog.selectedFiles();
            selectedFilter = dialog.selectedNameFilter();
        }
    }
    // A cancel (nullopt, or a dialog not accepted) and an empty choice both leave the remembered
    // state untouched.
    if (!chosen || chosen->isEmpty())
        return false;
    m_files = *chosen;
    // The first path is what the dialog offers again next time.
    m_fileName = m_files.first();
    m_selectedFilter = selectedFilter;
    return true;
}

} // namespace brasvel::ui
