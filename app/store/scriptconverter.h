#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

// Turns traditional characters into simplified ones with OpenCC's t2s chain,
// simplified into traditional ones with its s2t chain, or passes text through
// untouched when the original script is kept. The importer converts a
// catalogue's texts with it and the search converts what is typed with it,
// so the two always agree; the reading window shows a poem in either script. A NUL loses nothing: OpenCC
// reads its input only up to one, so each stretch between NULs is converted
// on its own.
class ScriptConverter
{
public:
    enum class Script { Simplified, Original, Traditional };

    // How the dictionaries are held. As OpenCC ships them they load in a few
    // milliseconds: right for converting the odd search text. Rebuilt for
    // speed they take longer to load but convert several times faster, which
    // is most of a whole-corpus import. The result is the same.
    enum class Tables { AsShipped, RebuiltForSpeed };

    // A missing or unreadable OpenCC dictionary.
    class LoadError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // Throws LoadError when OpenCC's dictionaries cannot be loaded.
    explicit ScriptConverter(Script script, Tables tables = Tables::AsShipped);
    ~ScriptConverter();

    ScriptConverter(const ScriptConverter &) = delete;
    ScriptConverter &operator=(const ScriptConverter &) = delete;

    QString convert(const QString &text) const;

private:
    struct Chain;
    std::unique_ptr<Chain> m_chain;
};
