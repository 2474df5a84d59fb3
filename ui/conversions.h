#pragma once
// Between widgets (QString) and the program's own strings: Text goes through the ANSI code page,
// paths through the system's file-name encoding.

#include "textio/text.h"

#include <QString>

class QLineEdit;

#include <string>
#include <string_view>

namespace brasvel::ui
{

textio::Text ToText(const QString& shown);
QString FromText(std::string_view text);

std::string ToNativePath(const QString& shown);
QString FromNativePath(std::string_view path);

// A path shown in an edit, kept byte for byte: names that are not valid in the file-name encoding
// survive being shown and read back.
void SetPathText(QLineEdit* edit, std::string_view path);
std::string PathText(const QLineEdit* edit);

} // namespace brasvel::ui
