#pragma once

#include <QString>

#include <memory>

// Turns traditional characters into simplified ones with OpenCC's t2s
// tables, or passes text through untouched when the original script is
// kept. The tables load once: make one converter per import.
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
    struct Tables;
    std::unique_ptr<Tables> m_tables;
};
