/*
 * Reads and writes the choices for setting a poem, and works out which typefaces can be offered.
 * Choices are written as words rather than enum numbers, and the same name functions serve both
 * directions, so what store writes is what stored recognises. Reading starts from the struct's
 * defaults and replaces them where the saved value is usable. A saved face is checked against the
 * list from faces, which puts the result of defaultFace first.
 */
#include "reading/readingsettings.h"

#include "platform/fonts.h"

#include <QFontDatabase>
#include <QSettings>

#include <algorithm>

namespace {

// The faces of a Song (Ming) style, the reading face of printed books, in
// the order they are preferred; the first one installed is the default.
const QStringList kPreferredFaces {
    QStringLiteral("Noto Serif CJK SC"),
    QStringLiteral("AR PL UMing CN"),
    QStringLiteral("Noto Serif CJK TC"),
    QStringLiteral("AR PL UMing TW"),
};

// The settings' own words for the choices, so the file reads plainly.
QString directionName(PoemLayout::Direction direction)
{
    return direction == PoemLayout::Direction::Horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical");
}

// AsKept falls through to the last return, so a value outside the enum is written as kept as well.
QString scriptName(ReadingSettings::Script script)
{
    switch (script) {
    case ReadingSettings::Script::Simplified:
        return QStringLiteral("simplified");
    case ReadingSettings::Script::Traditional:
        return QStringLiteral("traditional");
    case ReadingSettings::Script::AsKept:
        break;
    }
    return QStringLiteral("kept");
}

QSettings settings()
{
    return QSettings(QStringLiteral("yinmoxuan"), QStringLiteral("yinmoxuan"));
}

} // namespace

ReadingSettings ReadingSettings::stored()
{
    ReadingSettings chosen;
    QSettings stored = settings();
    stored.beginGroup(QStringLiteral("ReadingWindow"));
    // An absent or unknown word gives vertical setting.
    chosen.direction = stored.value(QStringLiteral("Direction")).toString() == directionName(PoemLayout::Direction::Horizontal)
        ? PoemLayout::Direction::Horizontal
        : PoemLayout::Direction::Vertical;
    const QString script = stored.value(QStringLiteral("Script")).toString();
    chosen.script = script == scriptName(Script::Simplified) ? Script::Simplified
        : script == scriptName(Script::Traditional)          ? Script::Traditional
                                                             : Script::AsKept;
    const QString face = stored.value(QStringLiteral("Face")).toString();
    // A face missing from the list is passed over, which leaves the default face that the struct
    // was initialised with.
    if (faces().contains(face))
        chosen.family = face;
    bool ok = false;
    const int points = stored.value(QStringLiteral("PointSize")).toInt(&ok);
    // A missing or unreadable number leaves ok false and the default size in place. A number out
    // of range is pulled in: 200 becomes 96 and 3 becomes 8.
    if (ok)
        chosen.pointSize = std::clamp(points, kMinimumPointSize, kMaximumPointSize);
    // Whatever is not exactly A5 reads as A4, and store writes no other word than these two.
    chosen.paper = stored.value(QStringLiteral("Paper")).toString() == QStringLiteral("A5") ? QPageSize::A5 : QPageSize::A4;
    chosen.toneMarks = stored.value(QStringLiteral("ToneMarks"), false).toBool();
    chosen.columnRules = stored.value(QStringLiteral("ColumnRules"), false).toBool();
    return chosen;
}

void ReadingSettings::store() const
{
    QSettings stored = settings();
    stored.beginGroup(QStringLiteral("ReadingWindow"));
    stored.setValue(QStringLiteral("Direction"), directionName(direction));
    stored.setValue(QStringLiteral("Script"), scriptName(script));
    stored.setValue(QStringLiteral("Face"), family);
    stored.setValue(QStringLiteral("PointSize"), pointSize);
    stored.setValue(QStringLiteral("Paper"), paper == QPageSize::A5 ? QStringLiteral("A5") : QStringLiteral("A4"));
    stored.setValue(QStringLiteral("ToneMarks"), toneMarks);
    stored.setValue(QStringLiteral("ColumnRules"), columnRules);
}

QFont ReadingSettings::font() const
{
    // Font merging stays on: a character the face lacks (the Kai faces have
    // nothing beyond the BMP) comes from another face, never as an empty box.
    QFont font(family);
    font.setPointSize(pointSize);
    return font;
}

QStringList ReadingSettings::faces()
{
    QStringList result;
    for (const auto system : {QFontDatabase::SimplifiedChinese, QFontDatabase::TraditionalChinese}) {
        for (const QString &family : QFontDatabase::families(system)) {
            // A leading @ marks the rotated variant of a face on Windows, which is left out. A
            // family that supports both writing systems would come up twice without the second
            // test.
            if (!family.startsWith(QLatin1Char('@')) && !result.contains(family))
                result << family;
        }
    }
    result.sort(Qt::CaseInsensitive);
    const QString preferred = defaultFace();
    // The default is taken out of its sorted place and put in front. It is put there even if
    // neither query returned it, so the list has at least one entry.
    result.removeAll(preferred);
    result.prepend(preferred);
    return result;
}

QString ReadingSettings::defaultFace()
{
    const QStringList installed = QFontDatabase::families();
    for (const QString &face : kPreferredFaces) {
        if (installed.contains(face))
            return face;
    }
    // With none of the preferred faces installed, the program's own Song face is the default.
    return Fonts::songTi().family();
}
