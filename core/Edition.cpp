#include "core/Edition.h"

namespace ardeno {

const EditionConstants& editionConstants()
{
    static const EditionConstants constants;
    return constants;
}

} // namespace ardeno
