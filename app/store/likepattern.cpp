/*
 * Decodes UTF-8 into case-folded characters and splits a LIKE pattern at its percent signs into
 * pieces of literals and single-character wildcards. Text and pattern pass through the same read
 * and fold, so their characters compare directly. Both loops stop at a zero byte rather than at
 * the view's size, so the bytes must end in one.
 */
#include "store/likepattern.h"

namespace Like {

namespace {

// The value bits of a UTF-8 lead byte from 0xC0 on, as SQLite's decoder has them.
constexpr unsigned char kLeadBits[64] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e,
    0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f, 0x00, 0x01, 0x02, 0x03,
    0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00,
    0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00};

constexpr Char kReplacement = 0xFFFD;

} // namespace

// Moves p past the character it returns. Callers test for the zero byte first, as reading it would
// step beyond the end.
Char read(const unsigned char *&p)
{
    // As sqlite3Utf8Read: a lead byte takes every continuation byte that
    // follows, and what decodes to an overlong form, a surrogate or a
    // non-character is U+FFFD. A stray continuation byte stands for itself.
    Char c = *p++;
    if (c >= 0xC0) {
        c = kLeadBits[c - 0xC0];
        // Six bits join per byte: E8 AF 8D starts as 8, becomes 0x22F, then 0x8BCD. A zero byte
        // ends the run.
        while ((*p & 0xC0) == 0x80)
            c = (c << 6) + (0x3F & *p++);
        if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE)
            c = kReplacement;
    }
    return c;
}

std::vector<Char> characters(QByteArrayView utf8)
{
    std::vector<Char> chars;
    chars.reserve(std::size_t(utf8.size()));
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    if (!p)
        return chars;
    while (*p)
        chars.push_back(fold(read(p)));
    return chars;
}

LikePattern::LikePattern(QByteArrayView utf8)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    m_anchoredAtStart = !p || *p != '%';
    Piece piece;
    bool endsWithPercent = false;
    while (p && *p) {
        const Char c = read(p);
        endsWithPercent = c == U'%';
        // Wildcards are recognised before folding. A run of percent signs adds no empty piece:
        // "a%%b_" gives "a" and "b_", anchored at both ends.
        if (c == U'%') {
            if (!piece.empty())
                m_pieces.push_back(std::move(piece));
            piece = Piece();
        } else {
            piece.push_back(c == U'_' ? Token {0, true} : Token {fold(c), false});
        }
    }
    if (!piece.empty())
        m_pieces.push_back(std::move(piece));
    m_anchoredAtEnd = !endsWithPercent;
}

// Runs break at wildcards and between pieces, in pattern order: "a_b%c" gives "a", "b" and "c".
std::vector<std::vector<Char>> LikePattern::literalRuns() const
{
    std::vector<std::vector<Char>> runs;
    for (const Piece &piece : m_pieces) {
        std::vector<Char> run;
        for (const Token &token : piece) {
            if (token.any) {
                if (!run.empty())
                    runs.push_back(std::move(run));
                run.clear();
            } else {
                run.push_back(token.c);
            }
        }
        if (!run.empty())
            runs.push_back(std::move(run));
    }
    return runs;
}

bool LikePattern::isSubstring() const
{
    // "%ab%" passes; "ab%" is anchored, and "%%" has no piece.
    if (m_anchoredAtStart || m_anchoredAtEnd || m_pieces.size() != 1)
        return false;
    for (const Token &token : m_pieces.front()) {
        if (token.any)
            return false;
    }
    return true;
}

} // namespace Like
