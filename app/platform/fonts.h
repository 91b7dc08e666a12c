#pragma once

#include <QFont>

// The designs set "宋体" (SimSun, character set 134) everywhere. Linux has no
// such face, so the family name is mapped once, at start, to a Song-style CJK
// face; a control then asks for songTi() exactly as the design names it.
namespace Fonts {

inline constexpr char16_t kSongTi[] = u"宋体";

void install();
QFont songTi(int pointSize = 9);

} // namespace Fonts
