#pragma once

#include <QFont>

class QLabel;

// The designs set "宋体" (SimSun, character set 134) everywhere. Linux has no
// such face, so the family name is mapped once, at start, to a Song-style CJK
// face; a control then asks for songTi() exactly as the design names it.
namespace Fonts {

inline constexpr char16_t kSongTi[] = u"宋体";

void install();
QFont songTi(int pointSize = 9);

// The designs' line of 宋体 9 points: 12 pixels.
inline constexpr int kDesignLineHeight = 12;

// Sizes a label to its text as the designs do: as wide as the text and one
// design line tall. The substitute faces' lines run taller than the
// design's; their ideographs are centred on the design's line and nothing is
// drawn outside the label, so its ink keeps off what lies under that line.
void fitToDesignLine(QLabel *label);

} // namespace Fonts
