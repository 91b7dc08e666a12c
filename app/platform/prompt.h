#pragma once

#include "platform/platform.h"

// A message box of the commands and dialogs: every one is titled "提示".
inline Platform::Answer Prompt(QWidget *owner, const QString &text, Platform::Icon icon,
    Platform::Buttons buttons = Platform::Buttons::Ok, Platform::Answer defaultAnswer = Platform::Answer::Ok)
{
    return MsgBox(owner, text, icon, QStringLiteral("提示"), buttons, defaultAnswer);
}
