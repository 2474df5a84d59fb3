/*
 * Searches a byte text for a needle and keeps only hits that begin a character: any hit in UTF-8,
 * hits at an even file offset in UTF-16, and hits not on a trail byte in the code page. For the
 * code page, the constructor records the lead-byte set as up to two contiguous ranges for the
 * vector scan, or -1 when it has more. Find loops over FindBytes and rejects hits mid-character.
 * IsTrail counts the lead-set bytes just before a hit back to LeadRunStart and moves m_start up to
 * the character it judged, so later calls need not scan back past it.
 */
#include "textio/charactersearch.h"

#include "platform/codepage.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#define BRASVEL_SSE2 1
#endif

namespace brasvel::textio
{

CharacterSearch::CharacterSearch(std::string_view text, CharacterForm form, bool startsOnTrail, bool oddStart)
    : m_text(text), m_form(form), m_oddStart(oddStart), m_startIsTrail(startsOnTrail)
{
    if (form != CharacterForm::CodePage)
        return;
    for (unsigned byte = 0; byte < 256;) {
        if (!platform::IsLeadByte(static_cast<unsigned char>(byte))) {
            ++byte;
            continue;
        }
        unsigned end = byte;
        while (end < 256 && platform::IsLeadByte(static_cast<unsigned char>(end)))
            ++end;
        // A third range does not fit the two-range vector test; -1 leaves LeadRunStart to its byte
        // loop.
        if (m_ranges == 2) {
            m_ranges = -1;
            return;
        }
        m_low[m_ranges] = static_cast<unsigned char>(byte);
        // The span is the range's length less one: lead bytes 81..FE give low 0x81 and span 0x7D.
        m_span[m_ranges] = static_cast<unsigned char>(end - 1 - byte);
        ++m_ranges;
        byte = end;
    }
}

std::size_t CharacterSearch::Find(std::string_view needle, std::size_t from)
{
    for (;;) {
        const std::size_t hit = FindBytes(needle, from);
        if (hit == std::string_view::npos)
            return hit;
        // When the text begins at an odd file offset, oddStart shifts the parity so that only even
        // file offsets pass.
        if (m_form == CharacterForm::Utf8 ||
            (m_form == CharacterForm::Utf16 && (hit + m_oddStart) % 2 == 0) ||
            (m_form == CharacterForm::CodePage && !IsTrail(hit)))
            return hit;
        // A hit inside a character is skipped, and the search resumes one byte later.
        from = hit + 1;
    }
}

// FindFrom, comparing the needle's first and last bytes at sixteen positions at once.
std::size_t CharacterSearch::FindBytes(std::string_view needle, std::size_t from) const
{
#ifdef BRASVEL_SSE2
    const std::size_t length = needle.size();
    if (length >= 2 && from <= m_text.size()) {
        const char* text = m_text.data();
        const __m128i first = _mm_set1_epi8(needle.front());
        const __m128i last = _mm_set1_epi8(needle.back());
        std::size_t at = from;
        // The loop runs only while the second load, starting at at + length - 1, still ends within
        // the text.
        for (; at + length - 1 + 16 <= m_text.size(); at += 16) {
            const __m128i begins = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
            const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + length - 1));
            auto mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(begins, first), _mm_cmpeq_epi8(ends, last))));
            while (mask != 0) {
                const std::size_t hit = at + static_cast<std::size_t>(__builtin_ctz(mask));
                // First and last bytes already match, so only the length - 2 bytes between are
                // compared; a two-byte needle matches at once.
                if (std::memcmp(text + hit + 1, needle.data() + 1, length - 2) == 0)
                    return hit;
                mask &= mask - 1;
            }
        }
        // Whatever the vector loop did not cover is left to FindFrom from where it stopped.
        from = at;
    }
#endif
    return FindFrom(m_text, needle, from);
}

// The first position r (no earlier than m_start) such that all bytes from r to `index` are in the lead-byte
// set.
std::size_t CharacterSearch::LeadRunStart(std::size_t index) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_text.data());
    std::size_t start = index;
    if (m_ranges == 0)
        return start;
#ifdef BRASVEL_SSE2
    if (m_ranges > 0) {
        const __m128i low0 = _mm_set1_epi8(static_cast<char>(m_low[0]));
        const __m128i span0 = _mm_set1_epi8(static_cast<char>(m_span[0]));
        // With one range, both pairs hold the same range and the OR changes nothing.
        const __m128i low1 = _mm_set1_epi8(static_cast<char>(m_low[m_ranges - 1]));
        const __m128i span1 = _mm_set1_epi8(static_cast<char>(m_span[m_ranges - 1]));
        const auto inRange = [](__m128i v, __m128i low, __m128i span) {
            const __m128i offset = _mm_sub_epi8(v, low);
            // Unsigned wrap-around makes bytes below `low` large: with low 0x81 and span 0x7D,
            // byte 0x80 gives offset 0xFF, above the span, so it is outside.
            return _mm_cmpeq_epi8(_mm_min_epu8(offset, span), offset);
        };
        // Tests the sixteen bytes ending at `start`, only while they lie wholly at or after
        // m_start.
        while (start >= m_start + 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + start - 16));
            const auto lead = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(inRange(v, low0, span0), inRange(v, low1, span1))));
            if (lead != 0xFFFF) {
                // The last byte outside the set ends the run's predecessor.
                const unsigned other = ~lead & 0xFFFF;
                // The highest set bit of `other` is the last non-lead byte in the block; the run
                // begins just after it. Example: bit 9 gives start - 16 + 10.
                return start - 16 + static_cast<std::size_t>(31 - __builtin_clz(other)) + 1;
            }
            start -= 16;
        }
    }
#endif
    // Fewer than sixteen bytes remain, or no ranges were usable, so the run is extended byte by
    // byte.
    while (start > m_start && platform::IsLeadByte(bytes[start - 1]))
        --start;
    return start;
}

bool CharacterSearch::IsTrail(std::size_t index)
{
    // As CharBoundaries::IsTrail: a byte outside the lead-byte set always ends a character, so the lead-set
    // bytes right before `index` begin on a character start (or on m_start) and pair up from there.
    const std::size_t runStart = LeadRunStart(index);
    std::size_t leads = index - runStart;
    // A text that begins on a trail byte counts the byte at m_start as paired with one before it.
    if (runStart == m_start && m_startIsTrail)
        ++leads;
    const bool trail = leads % 2 == 1;
    // m_start is only moved forward, to the start of the character holding `index`; the start flag
    // is kept when index is still at a trail start.
    if (index > m_start || !m_startIsTrail) {
        m_start = trail ? index - 1 : index;
        m_startIsTrail = false;
    }
    return trail;
}

} // namespace brasvel::textio
