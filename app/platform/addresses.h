#pragma once

#include <QString>

// The program's two web pages. They are build settings (YMX_HOME_PAGE and
// YMX_UPDATE_PAGE in CMake), so a packager can point them elsewhere.
inline QString HomePageAddress()
{
    return QStringLiteral(YMX_HOME_PAGE);
}

inline QString UpdatePageAddress()
{
    return QStringLiteral(YMX_UPDATE_PAGE);
}
