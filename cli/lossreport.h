#pragma once
// The conversion report: which characters a conversion to the ANSI code page wrote as '?' or as a best fit,
// how many, and where the first of each kind is.

#include "platform/codepage.h"
#include "textio/textposition.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brasvel::cli
{

using textio::PositionInFile;
using textio::PositionInText;
using textio::TextPosition;

// A loss under --strict: the work stops and writes nothing. lines() says what was lost.
class StrictLoss : public std::runtime_error
{
public:
    explicit StrictLoss(std::vector<std::string> lines)
        : std::runtime_error("characters lost in the conversion"), m_lines(std::move(lines))
    {
    }
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

class LossReport
{
public:
    LossReport(bool strict, bool quiet) : m_strict(strict), m_quiet(quiet) {}

    // The Text of a file was converted with these losses; the positions are found by reading it again.
    // Throws StrictLoss under --strict.
    void AddFile(const std::filesystem::path& file, const platform::ConversionLosses& losses);

    // Says what was lost, unless quiet.
    void Print() const;

private:
    struct Entry {
        std::string label;
        platform::ConversionLosses losses;
        TextPosition firstQuestionMark, firstBestFit;
    };
    void Add(Entry entry);
    static std::vector<std::string> Describe(const Entry& entry, bool written);

    bool m_strict;
    bool m_quiet;
    std::vector<Entry> m_entries;
};

} // namespace brasvel::cli
