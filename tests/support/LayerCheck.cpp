/*
 * Scans a source tree for quoted includes and judges them by two rules against a table of folders.
 * ParseTable turns the table's text into rows and cycle groups, and Check reads the tree once into
 * a list of includes with the module at both ends. The first rule looks at the two folders of one
 * include at a time. The second joins the includes into a module graph, splits it into strongly
 * connected components and reports a sample cycle for a component that spans folders no single
 * cycle group covers. Describe turns a violation into text.
 */
#include "support/LayerCheck.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace LayerCheck {
namespace {

// The key that makes a table line a cycle group instead of a row, so a folder of this name could
// not have a row.
const std::string kCyclesAllowed = "cycles-allowed";
const std::string kTools = "tools";

// Being noreturn, it ends parsing at the first bad line; the caller needs no return after it.
[[noreturn]] void Fail(const std::string& origin, int line, const std::string& what) {
    throw std::runtime_error(origin + ":" + std::to_string(line) + ": " + what);
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Words drops leading blanks, so an indented '#' counts too. The emptiness test must come first,
// since front() needs an element. A '#' later in a line starts no comment: the words after it are
// read as folder names.
bool IsBlankOrComment(const std::string& line) {
    std::vector<std::string> words = Words(line);
    return words.empty() || words.front()[0] == '#';
}

// Every folder a row or a cycle group names must have a row itself, so a misspelt name fails
// loudly instead of silently allowing nothing.
void CheckNamesHaveRows(const Table& table, const std::map<std::string, int>& firstUse,
                        const std::string& origin) {
    // The map runs in name order, so of several unknown names the alphabetically first is
    // reported, at the line that first used it.
    for (const auto& [folder, line] : firstUse)
        if (table.rows.count(folder) == 0) Fail(origin, line, "folder '" + folder + "' has no row");
}

// A module: a file stem within a folder, the unit the cycle rule works on.
struct Module {
    // name is the path with its folder, not the bare stem: core/Lua.h and core/Lua.cpp are both
    // module "core/Lua", while a Lua.h in another folder is a different one.
    std::string folder, name;
};

// A quoted include of ours, with the modules at both ends.
struct OurInclude {
    IncludeSite site;
    Module from, to;
};

bool IsSourceFile(const fs::path& path) {
    static const std::set<std::string> extensions = {".h", ".hpp", ".cpp", ".c"};
    return extensions.count(path.extension().string()) != 0;
}

// Drops the last extension alone: "core/Lua.h" gives "core/Lua", "core/a.b.h" gives "core/a.b".
std::string WithoutExtension(const std::string& path) {
    return fs::path(path).replace_extension().generic_string();
}

// The source files under root/src and root/tools, relative to the root and sorted, so the
// reports come out in the same order on every machine.
std::vector<std::string> SourceFiles(const fs::path& root) {
    std::vector<std::string> files;
    for (const char* top : {"src", "tools"}) {
        // The iterator's constructor throws for a missing directory, so one that is absent is
        // skipped here.
        if (!fs::is_directory(root / top)) continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / top))
            if (entry.is_regular_file() && IsSourceFile(entry.path()))
                files.push_back(entry.path().lexically_relative(root).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Expects a path from SourceFiles, which starts with "src/" or "tools/". "src/core/Lua.cpp" gives
// folder "core" and name "core/Lua"; "src/Main.cpp" gives "main" and "Main"; "tools/Pack.cpp"
// keeps its prefix and gives "tools" and "tools/Pack". The names must match what ModuleOfInclude
// makes of an include, or the graph would hold one module under two names.
Module ModuleOfFile(const std::string& file) {
    if (file.compare(0, kTools.size() + 1, kTools + "/") == 0) return {kTools, WithoutExtension(file)};
    std::string underSrc = file.substr(file.find('/') + 1);
    size_t slash = underSrc.find('/');
    return {slash == std::string::npos ? "main" : underSrc.substr(0, slash), WithoutExtension(underSrc)};
}

// The module an include names, when its first directory is one of ours.
std::optional<Module> ModuleOfInclude(const std::string& name, const Table& table) {
    size_t slash = name.find('/');
    // A name without a directory, such as "Lua.h", tells no folder, so neither rule sees it.
    if (slash == std::string::npos) return std::nullopt;
    std::string folder = name.substr(0, slash);
    // "tools" counts as ours even without a row; other unknown first directories are taken for
    // outside libraries.
    if (folder != kTools && table.rows.count(folder) == 0) return std::nullopt;
    return Module{folder, WithoutExtension(name)};
}

// The name between the quotes when the line is a quoted include.
std::optional<std::string> QuotedInclude(const std::string& line) {
    // Works on one line without preprocessing: an include in an inactive #if branch counts, one
    // behind "//" does not. Blanks may stand around the '#' and before the quote. After "include"
    // the next non-blank must be a quote, which rules out angle brackets.
    const char* blanks = " \t";
    size_t at = line.find_first_not_of(blanks);
    if (at == std::string::npos || line[at] != '#') return std::nullopt;
    at = line.find_first_not_of(blanks, at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return std::nullopt;
    at = line.find_first_not_of(blanks, at + 7);
    if (at == std::string::npos || line[at] != '"') return std::nullopt;
    size_t close = line.find('"', at + 1);
    if (close == std::string::npos) return std::nullopt;
    // For #include "core/Lua.h" the quotes are at 9 and 20, so 10 characters are taken from
    // position 10.
    return line.substr(at + 1, close - at - 1);
}

// The list is in file and line order. ForbiddenIncludes reports in that order, and BuildGraph
// relies on it when it keeps the first include of an edge.
std::vector<OurInclude> OurIncludes(const fs::path& root, const Table& table) {
    std::vector<OurInclude> includes;
    for (const std::string& file : SourceFiles(root)) {
        Module from = ModuleOfFile(file);
        std::ifstream in(root / file);
        int lineNumber = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNumber;
            std::optional<std::string> name = QuotedInclude(line);
            if (!name) continue;
            if (std::optional<Module> to = ModuleOfInclude(*name, table))
                includes.push_back({{file, lineNumber, *name}, from, *to});
        }
    }
    return includes;
}

// Permission runs one way: a row "app: core" lets app include core, not core include app. A folder
// without a row may include nothing but itself.
bool IsAllowed(const std::string& from, const std::string& to, const Table& table) {
    if (from == to) return true;
    auto row = table.rows.find(from);
    return row != table.rows.end() && row->second.count(to) != 0;
}

// Gives one violation per offending include, so two forbidden includes between the same folders
// are both listed.
std::vector<Violation> ForbiddenIncludes(const std::vector<OurInclude>& includes, const Table& table) {
    std::vector<Violation> violations;
    for (const OurInclude& include : includes)
        if (!IsAllowed(include.from.folder, include.to.folder, table))
            violations.push_back({Violation::Rule::ForbiddenInclude, include.site,
                                  include.from.folder + " -> " + include.to.folder, {}, {}});
    return violations;
}

// Modules and their includes of other modules, each edge with its first include.
struct ModuleGraph {
    // folderOf holds every module seen at either end of an include; edges has an entry just for
    // modules that include another one, so edges.at throws for a module without outgoing edges.
    std::map<std::string, std::string> folderOf;
    std::map<std::string, std::map<std::string, IncludeSite>> edges;
};

ModuleGraph BuildGraph(const std::vector<OurInclude>& includes) {
    ModuleGraph graph;
    for (const OurInclude& include : includes) {
        graph.folderOf[include.from.name] = include.from.folder;
        graph.folderOf[include.to.name] = include.to.folder;
        // Lua.cpp including its own Lua.h is no edge. emplace keeps the site already stored, so a
        // repeated include does not replace the first.
        if (include.from.name != include.to.name)
            graph.edges[include.from.name].emplace(include.to.name, include.site);
    }
    return graph;
}

// Tarjan's strongly connected components, each sorted; the graphs are a few hundred modules, so
// recursion depth is no concern.
std::vector<std::vector<std::string>> Components(const ModuleGraph& graph) {
    std::map<std::string, int> index, lowLink;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::vector<std::string>> components;
    int visited = 0;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const std::string&)> visit = [&](const std::string& module) {
        // index is the order of first visit; lowLink is the lowest index found so far that the
        // module can get back to while still on the stack.
        index[module] = lowLink[module] = visited++;
        stack.push_back(module);
        onStack.insert(module);
        auto out = graph.edges.find(module);
        if (out != graph.edges.end())
            for (const auto& [next, site] : out->second) {
                if (index.count(next) == 0) {
                    visit(next);
                    lowLink[module] = std::min(lowLink[module], lowLink[next]);
                } else if (onStack.count(next) != 0) {
                    // A visited module that has left the stack belongs to a finished component and
                    // cannot lead back here, so it must not lower lowLink.
                    lowLink[module] = std::min(lowLink[module], index[next]);
                }
            }
        // With A -> B -> C -> A and C -> D, the indexes are A 0, B 1, C 2, D 3. D keeps 3 and is
        // popped alone; C and B get lowLink 0 and return here. A has 0 for both, so it pops C, B
        // and A as one component. A module in no cycle comes out as a component of one.
        if (lowLink[module] != index[module]) return;
        std::vector<std::string> component;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            component.push_back(member);
        } while (member != module);
        std::sort(component.begin(), component.end());
        components.push_back(component);
    };
    for (const auto& [module, folder] : graph.folderOf)
        if (index.count(module) == 0) visit(module);
    return components;
}

std::set<std::string> FoldersOf(const std::vector<std::string>& component, const ModuleGraph& graph) {
    std::set<std::string> folders;
    for (const std::string& module : component) folders.insert(graph.folderOf.at(module));
    return folders;
}

// One group has to cover all the folders: groups {a, b} and {b, c} together do not excuse a
// component over a, b and c. std::includes needs sorted ranges, which std::set provides.
bool IsExcused(const std::set<std::string>& folders, const Table& table) {
    return std::any_of(table.cycleGroups.begin(), table.cycleGroups.end(), [&](const auto& group) {
        return std::includes(group.begin(), group.end(), folders.begin(), folders.end());
    });
}

// The shortest path from one module to another through the component's modules (first and
// last included), taking edges in name order so the same tree always gives the same path.
std::vector<std::string> ShortestPath(const std::string& start, const std::string& goal,
                                      const std::set<std::string>& members, const ModuleGraph& graph) {
    // Doubles as the visited set. The start maps to itself so the search does not enter it again.
    std::map<std::string, std::string> cameFrom = {{start, start}};
    std::deque<std::string> queue = {start};
    while (!queue.empty() && cameFrom.count(goal) == 0) {
        std::string module = queue.front();
        queue.pop_front();
        // at() relies on the component having two or more modules: each of them then has an
        // outgoing edge.
        for (const auto& [next, site] : graph.edges.at(module))
            if (members.count(next) != 0 && cameFrom.emplace(next, module).second) queue.push_back(next);
    }
    // Walks back from the goal and reverses. The goal must have been reached, or at() throws.
    std::vector<std::string> path = {goal};
    while (path.back() != start) path.push_back(cameFrom.at(path.back()));
    std::reverse(path.begin(), path.end());
    return path;
}

// One cycle through the component that crosses folders: the first cross-folder edge and the
// shortest way back. The component is strongly connected and spans two folders, so both exist.
std::vector<Arrow> CrossFolderCycle(const std::vector<std::string>& component, const ModuleGraph& graph) {
    std::set<std::string> members(component.begin(), component.end());
    for (const std::string& from : component)
        for (const auto& [to, site] : graph.edges.at(from)) {
            // For a/X -> b/Y -> a/Z -> a/X the first crossing edge is a/X -> b/Y. The way back is
            // b/Y, a/Z, a/X; with a/X put in front, the four names give three arrows.
            if (members.count(to) == 0 || graph.folderOf.at(to) == graph.folderOf.at(from)) continue;
            std::vector<std::string> path = ShortestPath(to, from, members, graph);
            path.insert(path.begin(), from);
            std::vector<Arrow> cycle;
            for (size_t i = 0; i + 1 < path.size(); ++i)
                cycle.push_back({path[i], path[i + 1], graph.edges.at(path[i]).at(path[i + 1])});
            return cycle;
        }
    return {};
}

// Needs a component over two or more folders, since front() is taken from its cycle. The text
// begins and ends with the same module.
Violation CycleViolation(const std::vector<std::string>& component, const ModuleGraph& graph) {
    std::vector<Arrow> cycle = CrossFolderCycle(component, graph);
    std::string arrow = cycle.front().from;
    for (const Arrow& step : cycle) arrow += " -> " + step.to;
    return {Violation::Rule::IncludeCycle, cycle.front().site, arrow, component, cycle};
}

// A component gives one violation however many cycles run through it, so breaking the reported
// cycle can bring up another on the next run. Cycles inside a single folder are accepted.
std::vector<Violation> CrossFolderCycles(const std::vector<OurInclude>& includes, const Table& table) {
    ModuleGraph graph = BuildGraph(includes);
    std::vector<std::vector<std::string>> components = Components(graph);
    // Components finish in search order; sorting puts the reports in order of their first module.
    std::sort(components.begin(), components.end());
    std::vector<Violation> violations;
    for (const std::vector<std::string>& component : components) {
        std::set<std::string> folders = FoldersOf(component, graph);
        if (folders.size() > 1 && !IsExcused(folders, table))
            violations.push_back(CycleViolation(component, graph));
    }
    return violations;
}

std::string Location(const IncludeSite& site) { return site.file + ":" + std::to_string(site.line); }

}  // namespace

Table ParseTable(const std::string& text, const std::string& origin) {
    Table table;
    std::map<std::string, int> firstUse;
    std::istringstream in(text);
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (IsBlankOrComment(line)) continue;
        size_t colon = line.find(':');
        // Without a colon, substr takes the whole line; the check below then fails before colon +
        // 1 is used.
        std::vector<std::string> key = Words(line.substr(0, colon));
        if (colon == std::string::npos || key.size() != 1) Fail(origin, lineNumber, "expected 'folder: folders'");
        std::vector<std::string> names = Words(line.substr(colon + 1));
        for (const std::string& name : names) firstUse.emplace(name, lineNumber);
        std::set<std::string> folders(names.begin(), names.end());
        // Each such line adds a group of its own, while a folder's second row is an error. "core:"
        // with nothing after it is a valid row that allows no other folder.
        if (key[0] == kCyclesAllowed)
            table.cycleGroups.push_back(folders);
        else if (!table.rows.emplace(key[0], folders).second)
            Fail(origin, lineNumber, "folder '" + key[0] + "' has a second row");
    }
    // Runs after the last line, so a row may name a folder whose own row comes further down.
    CheckNamesHaveRows(table, firstUse, origin);
    return table;
}

Table ReadTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot read the layer table");
    std::stringstream text;
    text << in.rdbuf();
    return ParseTable(text.str(), path);
}

// Both rules work on the same scan. An include that is forbidden and also closes a cycle can
// appear under both.
std::vector<Violation> Check(const std::string& root, const Table& table) {
    std::vector<OurInclude> includes = OurIncludes(root, table);
    std::vector<Violation> violations = ForbiddenIncludes(includes, table);
    for (Violation& cycle : CrossFolderCycles(includes, table)) violations.push_back(std::move(cycle));
    return violations;
}

std::string Describe(const Violation& violation) {
    if (violation.rule == Violation::Rule::ForbiddenInclude)
        return Location(violation.site) + ": forbidden include " + violation.arrow + " (\"" +
               violation.site.name + "\")";
    std::string text = Location(violation.site) + ": include cycle across folders " + violation.arrow;
    text += "\n  modules:";
    for (const std::string& module : violation.modules) text += " " + module;
    for (const Arrow& step : violation.cycle)
        text += "\n  " + Location(step.site) + ": " + step.from + " -> " + step.to + " (\"" + step.site.name + "\")";
    return text;
}

}  // namespace LayerCheck
