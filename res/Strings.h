// The program's own user-interface texts, looked up by their string id (res/Resource.h). Texts
// that belong to a dialog's layout stay with its template; the status texts of the slot table
// are the colour core's, and the launch errors' stand beside the launcher's codes
// (platform/Launcher.h).
#pragma once

#include <QString>

namespace res {

// The text of string id, or an empty text for an id that has none.
QString LoadString(int id);

}  // namespace res
