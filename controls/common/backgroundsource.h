#pragma once

#include <QImage>

// A host window whose picture shows through the transparent controls placed
// directly on it. A control finds it by casting its parent widget.
class BackgroundSource
{
public:
    // The window's picture from its top-left corner, at the picture's device
    // pixel ratio; null while it has none.
    virtual QImage backgroundPicture() const = 0;

protected:
    // Not owned through this interface.
    ~BackgroundSource() = default;
};
