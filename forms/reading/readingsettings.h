#pragma once

#include "reading/poemlayout.h"

#include <QFont>
#include <QPageSize>
#include <QString>
#include <QStringList>

// How the reading window sets a poem: direction, script, face, size and
// paper, as it remembers them between runs (group "ReadingWindow" of the
// program's settings). The export of many poems to a PDF sets them the same
// way.
struct ReadingSettings
{
    enum class Script { AsKept, Simplified, Traditional };

    static constexpr int kDefaultPointSize = 20;
    static constexpr int kMinimumPointSize = 8;
    static constexpr int kMaximumPointSize = 96;

    PoemLayout::Direction direction = PoemLayout::Direction::Vertical;
    Script script = Script::AsKept;
    QString family = defaultFace();
    int pointSize = kDefaultPointSize;
    QPageSize::PageSizeId paper = QPageSize::A4;
    bool toneMarks = false; // ○ and ● beside the characters whose tones the catalogue knows
    bool columnRules = false; // rules between the columns of vertical setting

    // The remembered settings, the defaults where none are (a face since
    // removed from the machine gives way to the default one).
    static ReadingSettings stored();
    void store() const;

    // The face the poem is set in at the size.
    QFont font() const;

    // The CJK faces offered, the default first.
    static QStringList faces();
    static QString defaultFace();
};
