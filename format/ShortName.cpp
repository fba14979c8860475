/*
 * Cuts a name to eight bytes, with underscores for spaces: "Main Road North" gives "Main_Roa".
 */
#include "format/ShortName.h"

#include <algorithm>

namespace QorZel {

std::string MakeShortName(const std::string& name)
{
    std::string shortName = name.substr(0, 8);
    std::replace(shortName.begin(), shortName.end(), ' ', '_');
    return shortName;
}

} // namespace QorZel
