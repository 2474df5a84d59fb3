#include "split/pieceset.h"

#include "split/piecename.h"

namespace brasvel::split
{

namespace
{

// Finished pieces wait for the common rename with open descriptors and no names, so that a killed run
// leaves nothing; past this many, each gets a hidden name instead, within the descriptors a process has.
constexpr std::size_t kPiecesHeldOpen = 64;

} // namespace

PieceSet::PieceSet(std::string_view inputPath) : m_inputPath(inputPath) {}

platform::OutputFile& PieceSet::Open(std::int64_t number)
{
    m_pieces.push_back(std::make_unique<platform::OutputFile>(PieceFileName(m_inputPath, number)));
    return *m_pieces.back();
}

platform::OutputFile& PieceSet::Next()
{
    if (!m_pieces.empty()) {
        m_pieces.back()->Finish();
        if (m_pieces.size() > kPiecesHeldOpen)
            m_pieces.back()->Park();
    }
    return Open(static_cast<std::int64_t>(m_pieces.size()) + 1);
}

void PieceSet::Commit()
{
    if (!m_pieces.empty())
        m_pieces.back()->Finish();
    for (const auto& piece : m_pieces)
        piece->Commit();
}

} // namespace brasvel::split
