#include "replace/streamreplace.h"

#include "platform/file.h"
#include "textio/charactersearch.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace brasvel::replace
{

StreamReplacer::StreamReplacer(std::string_view oldString, std::string_view newString, Sink sink,
                               textio::CharacterForm form)
    : m_old(oldString), m_new(newString), m_sink(std::move(sink)), m_form(form)
{
}

void StreamReplacer::Feed(std::string_view bytes)
{
    if (m_old.empty()) {
        m_sink(bytes);
        return;
    }
    if (!m_held.empty()) {
        // An occurrence that begins in the held bytes ends within the block's first old.size() - 1 bytes:
        // search those together, then go on in the block itself.
        const std::size_t held = m_held.size();
        const std::size_t head = std::min(bytes.size(), m_old.size() - 1);
        m_held.append(bytes.substr(0, head));
        const std::size_t keep = Scan(m_held, false);
        if (head == bytes.size()) {
            m_held.erase(0, keep);
            return;
        }
        // What is still held back lies in the block's head.
        bytes.remove_prefix(keep - held);
        m_held.clear();
    }
    m_held.assign(bytes.substr(Scan(bytes, false)));
}

void StreamReplacer::Finish()
{
    if (!m_held.empty())
        Scan(m_held, true);
    m_held.clear();
}

std::size_t StreamReplacer::Scan(std::string_view bytes, bool last)
{
    textio::CharacterSearch search(bytes, m_form, m_heldOnTrail, m_position % 2 != 0);
    std::size_t rest = 0;
    for (std::size_t hit; (hit = search.Find(m_old, rest)) != std::string_view::npos;) {
        ++m_count;
        m_sink(bytes.substr(rest, hit - rest));
        m_sink(m_new);
        rest = hit + m_old.size();
        search.RestartAt(rest);
    }
    // An occurrence may still begin in the last old.size() - 1 bytes.
    const std::size_t undecided = last ? 0 : std::min(bytes.size(), m_old.size() - 1);
    const std::size_t keep = std::max(rest, bytes.size() - undecided);
    if (keep > rest)
        m_sink(bytes.substr(rest, keep - rest));
    m_heldOnTrail = search.OnTrail(keep);
    m_position += static_cast<std::int64_t>(keep);
    return keep;
}

namespace
{

// The result of a replace in a file, written once the first occurrence is found. Until then the result is
// the file's own bytes: they are copied from the file then (by the kernel where it can), not from memory.
class ReplacedFile
{
public:
    ReplacedFile(const platform::InputFile& input, const std::filesystem::path& target, std::int64_t mark)
        : m_input(input), m_target(target), m_unchanged(mark)
    {
    }

    // Bytes of the result; `replaced` once an occurrence was.
    void Put(std::string_view bytes, bool replaced)
    {
        if (!replaced) {
            m_unchanged += static_cast<std::int64_t>(bytes.size());
            return;
        }
        Open();
        if (m_used + bytes.size() > kBuffer)
            Flush();
        if (bytes.size() >= kBuffer) {
            m_output->Write(bytes.data(), bytes.size());
            return;
        }
        std::copy(bytes.begin(), bytes.end(), m_buffer.get() + m_used);
        m_used += bytes.size();
    }

    void Commit()
    {
        Open();
        Flush();
        m_output->Commit();
    }

private:
    static constexpr std::size_t kBuffer = std::size_t{1} << 20;

    void Open()
    {
        if (m_output)
            return;
        m_output.emplace(m_target);
        platform::CopyBytesAt(m_input, 0, *m_output, m_unchanged);
        m_buffer = std::make_unique_for_overwrite<char[]>(kBuffer);
    }

    void Flush()
    {
        m_output->Write(m_buffer.get(), m_used);
        m_used = 0;
    }

    const platform::InputFile& m_input;
    const std::filesystem::path& m_target;
    std::int64_t m_unchanged; // the file's first bytes, which the result begins with
    std::optional<platform::OutputFile> m_output;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
};

} // namespace

std::int64_t ReplaceInFile(const std::filesystem::path& fileName, const std::filesystem::path& target,
                           std::string_view oldString, std::string_view newString,
                           const textio::FileEncoding& encoding, platform::ProgressSink* sink)
{
    platform::Progress progress(sink, 0);
    textio::TextSource source(fileName, encoding, &progress);
    progress.SetTotal(source.FileSize());
    std::int64_t mark = source.MarkInText();
    ReplacedFile output(source.File(), target, mark);
    StreamReplacer replacer(
        oldString, newString, [&](std::string_view bytes) { output.Put(bytes, replacer.Count() > 0); },
        encoding.form);
    std::vector<char> block(source.BlockSize());
    while (const std::size_t got = source.Read(block.data(), block.size())) {
        std::string_view bytes(block.data(), got);
        // The mark is no part of the text.
        const auto inMark = static_cast<std::size_t>(std::min<std::int64_t>(mark, bytes.size()));
        bytes.remove_prefix(inMark);
        mark -= static_cast<std::int64_t>(inMark);
        replacer.Feed(bytes);
    }
    replacer.Finish();
    const std::int64_t count = replacer.Count();
    if (count > 0)
        output.Commit();
    progress.Finish();
    return count;
}

} // namespace brasvel::replace
