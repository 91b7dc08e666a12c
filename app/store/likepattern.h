#pragma once

#include <QByteArrayView>

#include <vector>

// Text read the way SQLite's LIKE reads it, so that an index built from a
// value agrees with LIKE on that value: characters are decoded from UTF-8 as
// SQLite decodes them (malformed bytes included), a value ends at its first
// NUL, and only the ASCII letters match without regard to case.
namespace Like {

using Char = char32_t;

// Reads one character at p, which must not stand on the terminating NUL, and
// moves p past it.
Char read(const unsigned char *&p);

// The character LIKE compares: 'A' to 'Z' as 'a' to 'z', all else as it is.
inline Char fold(Char c)
{
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

// The folded characters of a NUL-terminated value, up to its first NUL.
std::vector<Char> characters(QByteArrayView utf8);

// A LIKE pattern (no ESCAPE) split at its "%": a value matches when the
// pieces occur in it in this order without overlapping, each "_" standing
// for one character; the first piece is anchored at the start unless the
// pattern begins with "%", the last at the end unless it ends with "%".
class LikePattern
{
public:
    struct Token
    {
        Char c = 0; // folded
        bool any = false; // "_"
    };
    using Piece = std::vector<Token>;

    // The pattern's UTF-8 bytes, NUL-terminated.
    explicit LikePattern(QByteArrayView utf8);

    const std::vector<Piece> &pieces() const { return m_pieces; }
    bool anchoredAtStart() const { return m_anchoredAtStart; }
    bool anchoredAtEnd() const { return m_anchoredAtEnd; }

    // The runs of characters between the "_" of every piece: each one occurs
    // in every value the pattern matches.
    std::vector<std::vector<Char>> literalRuns() const;
    // True when the pattern is "%", a run of characters without "_", and
    // "%": it matches exactly the values that contain that run.
    bool isSubstring() const;

private:
    std::vector<Piece> m_pieces;
    bool m_anchoredAtStart = false;
    bool m_anchoredAtEnd = false;
};

} // namespace Like
