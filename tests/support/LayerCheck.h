#pragma once
// Checks the includes between the source folders against the layer table (src/layers.txt): a
// folder includes only the folders its row names, and no include cycle runs through two folders.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace LayerCheck {

// Each folder's row (the other folders it may include) and the groups of folders whose modules
// may include each other in a cycle.
struct Table {
    std::map<std::string, std::set<std::string>> rows;
    std::vector<std::set<std::string>> cycleGroups;
};

// One quoted include of ours.
struct IncludeSite {
    std::string file;  // relative to the scanned root, '/'-separated
    int line = 0;
    std::string name;  // as written between the quotes
};

// An include from one module to another, as one step of a cycle.
struct Arrow {
    std::string from, to;
    IncludeSite site;
};

struct Violation {
    enum class Rule { ForbiddenInclude, IncludeCycle };
    Rule rule = Rule::ForbiddenInclude;
    IncludeSite site;                  // the forbidden include, or the cycle's first arrow
    std::string arrow;                 // "core -> overlay", or "core/A -> overlay/B -> core/A"
    std::vector<std::string> modules;  // a cycle's whole component, sorted
    std::vector<Arrow> cycle;          // the arrows of one cycle through the component, in order
};

// Parses "folder: folders it may include" and "cycles-allowed: folders" lines; '#' starts a
// comment line. Throws std::runtime_error "origin:line: ..." for a line without a colon, a row
// given twice or a folder named that has no row.
Table ParseTable(const std::string& text, const std::string& origin);
// ParseTable on the file's content; throws std::runtime_error when the file cannot be read.
Table ReadTable(const std::string& path);

// Scans root/src and root/tools (either may be missing) for .h, .hpp, .cpp and .c files and
// returns the forbidden includes in file and line order, then the cross-folder cycles. A file's
// folder is its directory under src/ ("main" for files directly in src/) or "tools"; its module is
// its path under src/ (under the root for tools) without extension, as includes name it. An
// include is ours when its first directory is a row of the table or "tools".
std::vector<Violation> Check(const std::string& root, const Table& table);

// A compiler-style message: "file:line: forbidden include A -> B ("B/Name.h")", or for a cycle
// its first line, the component's modules and one indented "file:line: from -> to" per arrow.
std::string Describe(const Violation& violation);

}  // namespace LayerCheck
