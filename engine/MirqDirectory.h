// Changes the current directory into a folder for the life of the object and puts the
// exact previous directory back, so that a missing folder never leaves the program elsewhere.
#pragma once
#include <windows.h>

class CMirqDirectoryScope {
public:
    explicit CMirqDirectoryScope(const char* folder);
    ~CMirqDirectoryScope();

    // False when the folder could not be entered; the current directory is then unchanged.
    bool IsEntered() const { return m_entered; }

private:
    CMirqDirectoryScope(const CMirqDirectoryScope&) = delete;
    CMirqDirectoryScope& operator=(const CMirqDirectoryScope&) = delete;

    char m_previous[MAX_PATH];
    bool m_saved;
    bool m_entered;
};
