#include "services/kivoservicecreators.h"

KivoServiceCreators &kivoServiceCreators()
{
    static KivoServiceCreators creators;
    return creators;
}
