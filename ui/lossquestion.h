#pragma once
// The question asked before a conversion to the ANSI code page writes characters as '?' or as a look-alike.

#include "platform/codepage.h"
#include "textio/textposition.h"

#include <QString>

namespace brasvel::ui
{

// Where the first character of each kind was found in the converted Text.
struct LossPositions {
    textio::TextPosition firstQuestionMark;
    textio::TextPosition firstBestFit;
};

// The question's text: the file, how many characters, the code page, what they become, the first of them
// and where it is, then whether to go on.
QString LossQuestionText(const QString& fileName, unsigned codePage, const platform::ConversionLosses& losses,
                         const LossPositions& at);

} // namespace brasvel::ui
