#pragma once

#include <QString>

class QWidget;

// What a screen reader hears for a self-drawn control: its caption without
// the access-key mark and the trailing blanks, else its tool tip, else what
// the control is. A name the host gave the control itself is kept.
namespace AccessibleName {

// "文件(&F)  " reads "文件(F)", as Qt's own buttons read their captions.
QString fromCaption(const QString &caption);

// Sets the control's name from its caption, tool tip or what it is; call it
// whenever one of them changes.
void follow(QWidget *control, const QString &caption, const QString &what = QString());

} // namespace AccessibleName
