/*
 * Lists the directory entries matching a wildcard through the C runtime's find-first and find-next
 * calls, keeping a zero-filled heap copy of each name in a vector that Clear frees.
 */
#include "MirqFileList.h"

#include <io.h>
#include <cstring>

CMirqFileList::~CMirqFileList()
{
    Clear();
}

// Appends to any names already held and returns the total count, also when nothing matches.
int CMirqFileList::Enumerate(const char* pattern)
{
    struct _finddata64i32_t found;
    intptr_t handle = _findfirst64i32(pattern, &found);
    if (handle == -1) {
        return GetCount();
    }
    do {
        size_t n = std::strlen(found.name);
        // The value-initialising () zero-fills the copy, so it ends in NUL after the memcpy.
        char* copy = new char[n + 2]();
        std::memcpy(copy, found.name, n);
        m_names.push_back(copy);
    } while (_findnext64i32(handle, &found) == 0);
    _findclose(handle);
    return GetCount();
}

const char* CMirqFileList::GetName(int index) const
{
    if (index < 0 || index >= GetCount()) {
        return nullptr;
    }
    return m_names[index];
}

void CMirqFileList::ResetNames()
{
    for (char*& name : m_names) {
        name = nullptr;
    }
}

void CMirqFileList::Clear()
{
    for (char* name : m_names) {
        delete[] name;
    }
    m_names.clear();
}
