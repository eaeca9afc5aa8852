/*
 * Reads the names of files in a directory and sorts or trims such names; the functions share no
 * state, so a caller chains them as it needs.
 */
#include "game/NameList.h"

#include <dirent.h>
#include <sys/stat.h>

#include "core/Utility.h"

namespace NameList {

bool IsRegularFile(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::vector<std::string> FilesWithExtension(const std::string& directory, const char* extension) {
    std::vector<std::string> names;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return names;
    while (const dirent* entry = readdir(listing)) {
        // The extension is tested first, so only matching entries cost a stat call.
        if (Utility::StrICmp(Utility::GetExtension(entry->d_name), extension) == 0 &&
            IsRegularFile(directory + "/" + entry->d_name))
            names.push_back(entry->d_name);
    }
    closedir(listing);
    return names;
}

std::string WithoutExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::vector<std::string> Sorted(const std::vector<std::string>& names) {
    // SortNameList works on a linked list, so the nodes are chained through a vector sized up
    // front: growing it later would break the next pointers. The nodes borrow the text of names,
    // and the result copies it.
    std::vector<Utility::NameListNode> nodes(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        nodes[i].name = names[i].c_str();
        nodes[i].next = i + 1 < names.size() ? &nodes[i + 1] : nullptr;
    }
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const Utility::NameListNode* node = nodes.empty() ? nullptr : Utility::SortNameList(nodes.data());
         node != nullptr; node = node->next)
        sorted.push_back(node->name);
    return sorted;
}

}  // namespace NameList
