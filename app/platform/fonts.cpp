#include "platform/fonts.h"

#include <QLabel>
#include <QStringList>

namespace Fonts {

void install()
{
    // Noto Serif CJK is the Song (Ming) style; the sans face only stands in
    // where the serif package is missing.
    const QStringList faces
        = {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
    QFont::insertSubstitutions(QString::fromUtf16(kSongTi), faces);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), faces);
}

QFont songTi(int pointSize)
{
    QFont font(QString::fromUtf16(kSongTi), pointSize);
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

void fitToDesignLine(QLabel *label)
{
    // Unhinted, a face's ideographs keep to their em box, which then fits
    // the design's line when centred on it; hinting may round them a row
    // taller.
    QFont font = label->font();
    font.setHintingPreference(QFont::PreferNoHinting);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->resize(label->sizeHint().width(), kDesignLineHeight);
}

} // namespace Fonts
