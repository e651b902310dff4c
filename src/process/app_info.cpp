/*
 * Gives the two static name strings their storage and starting values.
 */
#include "process/app_info.h"

namespace Oculomata {

std::string AppInfo::appname = "Oculomata";
std::string AppInfo::expname;

}  // namespace Oculomata
