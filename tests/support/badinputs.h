#pragma once

#include <QList>
#include <QString>

// Texts a user may type or paste into any box of the program, each with the
// name a failing test reports: blanks of every kind, what SQL and LIKE give
// a meaning to, characters that UTF-16, UTF-8 or a C string handle
// specially, and a megabyte.
struct BadInput
{
    QString name;
    QString text;
};

namespace BadInputs {

const QList<BadInput> &all();

// A data function's rows: one per input, its text in the column "typed".
void addTestRows();

// The text as the catalogue keeps it: a lone half of a surrogate pair, which
// UTF-8 cannot hold, reads back as U+FFFD; everything else as typed.
QString stored(const QString &typed);

// The same for a multi-line box, whose lines the catalogue ends in CR LF:
// CR LF, a lone CR or LF, U+2028 and U+2029 are each one line break.
QString storedMultiLine(const QString &typed);

} // namespace BadInputs
