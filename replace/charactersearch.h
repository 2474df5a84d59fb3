#pragma once
// Searching a Text for a needle only where it begins on a character of the ANSI code page.

#include <array>
#include <cstddef>
#include <string_view>

namespace brasvel::replace
{

// Finds occurrences that do not begin on the second byte of a double-byte character, for increasing
// positions of one text. The lead-byte test judges from the text alone (or from the last restart on);
// the state is carried forward and a question counts back no further than the last known character start,
// so walking a whole text costs its length, however many double-byte characters or candidates it holds.
class CharacterSearch
{
public:
    // Takes the lead-byte set of the ANSI code page selected now.
    explicit CharacterSearch(std::string_view text);

    // Position (from 0) of the first such occurrence of `needle` at or after `from`, or npos (also for an
    // empty needle). `from` must not lie before an occurrence found earlier nor before the last restart.
    std::size_t Find(std::string_view needle, std::size_t from);

    // Judges the bytes from `position` on as if the text began there.
    void RestartAt(std::size_t position) { m_start = position; }

private:
    bool IsTrail(std::size_t index);

    std::string_view m_text;
    std::array<bool, 256> m_lead{};
    bool m_anyLead = false;
    std::size_t m_start = 0; // a known character start; nothing before it is looked at
};

} // namespace brasvel::replace
