#pragma once

// The program's mark, drawn: a quill stroke and the initial on a round
// badge of a colour, 153 pixels square on white.

#include <QColor>
#include <QPixmap>

QPixmap kvProgramBadge(const QColor& aColor);
