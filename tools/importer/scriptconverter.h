#pragma once

#include <QString>

#include <memory>

namespace opencc {
class SimpleConverter;
}

// Turns traditional characters into simplified ones through OpenCC, or
// passes text through untouched when the original script is kept. The
// converter loads its dictionaries once, so make one per import.
class ScriptConverter
{
public:
    enum class Script { Simplified, Original };

    // Throws ImportError when OpenCC's dictionaries cannot be loaded.
    explicit ScriptConverter(Script script);
    ~ScriptConverter();

    ScriptConverter(const ScriptConverter &) = delete;
    ScriptConverter &operator=(const ScriptConverter &) = delete;

    QString convert(const QString &text) const;

private:
    std::unique_ptr<opencc::SimpleConverter> m_opencc;
};
