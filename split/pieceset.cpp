#include "split/pieceset.h"

#include "split/piecename.h"

namespace brasvel::split
{

PieceSet::PieceSet(std::string_view inputPath) : m_inputPath(inputPath) {}

platform::OutputFile& PieceSet::Open(std::int64_t number)
{
    m_pieces.push_back(std::make_unique<platform::OutputFile>(PieceFileName(m_inputPath, number)));
    return *m_pieces.back();
}

platform::OutputFile& PieceSet::Next()
{
    if (!m_pieces.empty())
        m_pieces.back()->Finish();
    return Open(static_cast<std::int64_t>(m_pieces.size()) + 1);
}

platform::OutputFile& PieceSet::Restart()
{
    const auto number = static_cast<std::int64_t>(m_pieces.size());
    m_pieces.pop_back();
    return Open(number);
}

void PieceSet::Commit()
{
    if (!m_pieces.empty())
        m_pieces.back()->Finish();
    for (const auto& piece : m_pieces)
        piece->Commit();
}

} // namespace brasvel::split
