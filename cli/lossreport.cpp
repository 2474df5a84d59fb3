#include "cli/lossreport.h"

#include "cli/messages.h"

#include "platform/pathtext.h"

#include <algorithm>
#include <cstdio>

namespace brasvel::cli
{

namespace
{
std::string Where(char32_t first, const TextPosition& at)
{
    return "the first, " + CodePoint(first) + ", at line " + std::to_string(at.line) + ", column " +
           std::to_string(at.column);
}

std::string Characters(std::int64_t count)
{
    return std::to_string(count) + (count == 1 ? " character" : " characters");
}

} // namespace

void LossReport::AddFile(const std::filesystem::path& file, const platform::ConversionLosses& losses)
{
    Entry entry{platform::TextOfPath(file), losses, {}, {}};
    if (losses.questionMarks.characters > 0)
        entry.firstQuestionMark = PositionInFile(file, losses.questionMarks.firstAt);
    if (losses.bestFit.characters > 0)
        entry.firstBestFit = PositionInFile(file, losses.bestFit.firstAt);
    Add(std::move(entry));
}

void LossReport::Add(Entry entry)
{
    if (m_strict) {
        std::vector<std::string> lines = Describe(entry, false);
        lines.push_back(entry.label + ": nothing written (--strict allows no character to be lost)");
        throw StrictLoss(std::move(lines));
    }
    // A file read twice (a second pass, or listed twice) is reported once.
    const auto same = std::find_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry& e) { return e.label == entry.label; });
    if (same != m_entries.end())
        *same = std::move(entry);
    else
        m_entries.push_back(std::move(entry));
}

std::vector<std::string> LossReport::Describe(const Entry& entry, bool written)
{
    std::vector<std::string> lines;
    const auto& marks = entry.losses.questionMarks;
    if (marks.characters > 0) {
        lines.push_back(
            entry.label + ": " + Characters(marks.characters) + (marks.characters == 1 ? " has" : " have") +
            " no form in code page " + std::to_string(platform::AnsiCodePage()) +
            (written ? (marks.characters == 1 ? " and was written as '?'" : " and were written as '?'")
                     : "") +
            " (" + Where(marks.first, entry.firstQuestionMark) + ")");
    }
    const auto& fits = entry.losses.bestFit;
    if (fits.characters > 0) {
        lines.push_back(entry.label + ": " + Characters(fits.characters) +
                        (written ? (fits.characters == 1 ? " was" : " were") : "") +
                        (written ? " written as a best-fit character of code page "
                                 : " would be written as a best-fit character of code page ") +
                        std::to_string(platform::AnsiCodePage()) + " (" +
                        Where(fits.first, entry.firstBestFit) + ")");
    }
    return lines;
}

void LossReport::Print() const
{
    if (m_quiet)
        return;
    for (const Entry& entry : m_entries) {
        for (const std::string& line : Describe(entry, true))
            Say(line);
    }
}

} // namespace brasvel::cli
