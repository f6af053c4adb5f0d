/*
 * Starts from a default-constructed QFont, so family and style stay the application's own.
 */
#include "home/kivopixelfont.h"

QFont kivoPixelFont(int pixels, int weight)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}
