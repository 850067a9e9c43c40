// The display axis types that follow a record's units: apart from the view's code, so that
// tools that only map units link none of the view's widgets.

#include "view/FlipThrough.h"

namespace ardeno {

int displayXTypeOf(int xachse, int currentXTyp)
{
    switch (xachse) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 8:
        return xachse;
    case 5:
        return 2;
    default:
        return currentXTyp;
    }
}

int displayYTypeOf(int yachse, int currentYTyp)
{
    switch (yachse) {
    case 1: case 6:
        return 1;
    case 2: case 5: case 7: case 8: case 9: case 11:
        return 2;
    case 3:
        return 3;
    case 4:
        return 4;
    case 10:
        return 10;
    case 12: case 13:
        return 12;
    default:
        return currentYTyp;
    }
}

} // namespace ardeno
