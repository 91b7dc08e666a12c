#pragma once

#include <QByteArray>
#include <QString>

// Chinese (simplified) code page 936, GBK. A character the code page lacks
// becomes "?", as the Windows conversion does.
namespace CodePage936 {

QByteArray fromUnicode(const QString &text);
// Decodes GBK bytes; an incomplete double-byte character at the end is dropped.
QString toUnicode(const QByteArray &bytes);

// Code page 936 bytes for every character the code page has, and GB18030's
// four-byte form for the rest, so nothing written is lost: GB18030's one- and
// two-byte ranges are this code page, and a reader of either reads it back.
QByteArray fromUnicodeKeepingAll(const QString &text);

} // namespace CodePage936
