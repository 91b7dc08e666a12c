#pragma once

#include <QString>

// Turns a search text written in traditional characters into simplified
// ones with OpenCC's t2s chain, the conversion the importer gives a
// catalogue's texts, so the text finds what its simplified form finds. The
// tables load at the first call.
namespace Simplifier {

// The text converted; as it is when OpenCC's tables cannot be loaded or the
// text holds a NUL (OpenCC stops reading there).
QString toSimplified(const QString &text);

} // namespace Simplifier
