/*
 * Collects, per file, how many characters a conversion to the ANSI code page lost as '?' or as a
 * best fit, and turns those counts into messages. AddFile finds the line and column of the first
 * loss of each kind by reading the file again, then Add either throws StrictLoss at once, carrying
 * the lines that describe the loss, or stores the entry. A stored entry replaces an earlier one
 * with the same label. Print later says every stored entry's lines in their past-tense form, while
 * the strict path uses the forms that say nothing was written. Quiet mode silences Print but never
 * stops the strict throw.
 */
#include "cli/lossreport.h"

#include "cli/messages.h"
#include "cli/translation.h"

#include "platform/pathtext.h"

#include <algorithm>
#include <cstdio>

namespace brasvel::cli
{

namespace
{

// The arguments {4} to {6} of a loss's line: the first character lost and where it is.
std::string LossLine(const char* one, const char* many, const std::string& label, std::int64_t count,
                     char32_t first, const TextPosition& at)
{
    // The count does two jobs: it chooses the singular or plural pattern and is also argument {2},
    // with the code page as {3}; a count of 1 gives the "character has" form and anything else
    // gives "characters have".
    return Format(Plural(one, many, static_cast<unsigned long>(count)),
                  {label, std::to_string(count), std::to_string(platform::AnsiCodePage()), CodePoint(first),
                   std::to_string(at.line), std::to_string(at.column)});
}

} // namespace

void LossReport::AddFile(const std::filesystem::path& file, const platform::ConversionLosses& losses)
{
    // Both positions start value-initialized and are looked up only for a kind with at least one
    // lost character, so a kind with none needs no second reading of the file.
    Entry entry{platform::TextOfPath(file), losses, {}, {}};
    if (losses.questionMarks.characters > 0)
        entry.firstQuestionMark = PositionInFile(file, losses.questionMarks.firstAt);
    if (losses.bestFit.characters > 0)
        entry.firstBestFit = PositionInFile(file, losses.bestFit.firstAt);
    Add(std::move(entry));
}

void LossReport::Add(Entry entry)
{
    // Under strict mode the first loss ends the work: the entry is described with written set to
    // false, so its lines do not claim that anything was written, and it is never stored.
    if (m_strict) {
        std::vector<std::string> lines = Describe(entry, false);
        lines.push_back(Format(_("{1}: nothing written (--strict allows no character to be lost)"), {entry.label}));
        throw StrictLoss(std::move(lines));
    }
    // A file read twice (a second pass, or listed twice) is reported once.
    const auto same = std::find_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry& e) { return e.label == entry.label; });
    // Entries match by label text, so a later conversion's counts replace the earlier ones while
    // the entry keeps its first place in the order Print follows.
    if (same != m_entries.end())
        *same = std::move(entry);
    else
        m_entries.push_back(std::move(entry));
}

std::vector<std::string> LossReport::Describe(const Entry& entry, bool written)
{
    std::vector<std::string> lines;
    const auto& marks = entry.losses.questionMarks;
    // For each kind, written chooses between the wording used once output exists and the wording
    // used when strict mode stops before writing; each kind gives at most one line, so an entry
    // yields zero to two lines.
    if (marks.characters > 0 && written) {
        lines.push_back(LossLine("{1}: {2} character has no form in code page {3} and was written as '?' (the "
                                 "first, {4}, at line {5}, column {6})",
                                 "{1}: {2} characters have no form in code page {3} and were written as '?' "
                                 "(the first, {4}, at line {5}, column {6})",
                                 entry.label, marks.characters, marks.first, entry.firstQuestionMark));
    } else if (marks.characters > 0) {
        lines.push_back(LossLine("{1}: {2} character has no form in code page {3} (the first, {4}, at line {5}, "
                                 "column {6})",
                                 "{1}: {2} characters have no form in code page {3} (the first, {4}, at line "
                                 "{5}, column {6})",
                                 entry.label, marks.characters, marks.first, entry.firstQuestionMark));
    }
    const auto& fits = entry.losses.bestFit;
    if (fits.characters > 0 && written) {
        lines.push_back(LossLine("{1}: {2} character was written as a best-fit character of code page {3} (the "
                                 "first, {4}, at line {5}, column {6})",
                                 "{1}: {2} characters were written as a best-fit character of code page {3} "
                                 "(the first, {4}, at line {5}, column {6})",
                                 entry.label, fits.characters, fits.first, entry.firstBestFit));
    } else if (fits.characters > 0) {
        lines.push_back(LossLine("{1}: {2} character would be written as a best-fit character of code page {3} "
                                 "(the first, {4}, at line {5}, column {6})",
                                 "{1}: {2} characters would be written as a best-fit character of code page "
                                 "{3} (the first, {4}, at line {5}, column {6})",
                                 entry.label, fits.characters, fits.first, entry.firstBestFit));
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
