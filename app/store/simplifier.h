#pragma once

#include <QString>

// Turns a search text written in traditional characters into simplified
// ones with the importer's own conversion (ScriptConverter), so the text
// finds what its simplified form finds. The tables load at the first call.
namespace Simplifier {

// The text converted; as it is when OpenCC's tables cannot be loaded.
QString toSimplified(const QString &text);

} // namespace Simplifier
