/*
 * Saves the current directory, enters the folder, and returns there on destruction.
 */
#include "MirqDirectory.h"

CMirqDirectoryScope::CMirqDirectoryScope(const char* folder)
    : m_saved(false), m_entered(false)
{
    DWORD n = GetCurrentDirectoryA(sizeof(m_previous), m_previous);
    // A path too long to save is not saved, so the folder is not entered.
    m_saved = n > 0 && n < sizeof(m_previous);
    if (m_saved && folder) {
        m_entered = SetCurrentDirectoryA(folder) != 0;
    }
}

CMirqDirectoryScope::~CMirqDirectoryScope()
{
    if (m_entered) {
        SetCurrentDirectoryA(m_previous);
    }
}
