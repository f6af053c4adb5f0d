#pragma once
// The application's font at a size in pixels, as the home screen's models and painters use it.

#include <QFont>

QFont kivoPixelFont(int pixels, int weight = QFont::Normal);
