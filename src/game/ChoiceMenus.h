#pragma once
// The front end's two lists: the mountains of the data directory (mode 6) and the runs of the
// loaded mountain with the player's and the local best scores (mode 7).

#include <string>
#include <vector>

namespace ChoiceMenus {

constexpr int ListRows = 8;  // visible rows of a scrolling list
// Names a list holds at most: from item 2, with the empty row and "Cancel" after them.
constexpr int MaxListNames = 96;

// The mountains of directory, sorted: each regular file "<name>.qvt" gives name, each directory d
// holding a regular file d/d.qvt gives d.
std::vector<std::string> ListMountains(const std::string& directory);
// Where a list of count names ends: the empty row after it and the "Cancel" item.
int CancelItem(int count);
// Shows names as the scrolling list from item 2 with the empty row and "Cancel" after them; the
// cursor on the name marked (compared as same says), the first one else, in the current colour.
void SetNameList(const std::vector<std::string>& names, const char* marked, bool ignoreCase);

// Registers modes 7 and 6.
void RegisterMenus();

}  // namespace ChoiceMenus
