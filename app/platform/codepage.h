#pragma once

#include <QByteArray>
#include <QString>

// Chinese (simplified) code page 936, GBK. A character the code page lacks
// becomes "?", as the Windows conversion does.
namespace CodePage936 {

QByteArray fromUnicode(const QString &text);
// Decodes GBK bytes; an incomplete double-byte character at the end is dropped.
QString toUnicode(const QByteArray &bytes);

} // namespace CodePage936
