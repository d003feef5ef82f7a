// The names of the directory entries that match a wildcard, in search order.
#pragma once
#include <vector>

class CMirqFileList {
public:
    CMirqFileList() {}
    ~CMirqFileList();

    int Enumerate(const char* pattern);
    int GetCount() const { return static_cast<int>(m_names.size()); }
    const char* GetName(int index) const;
    void ResetNames();
    void Clear();

private:
    CMirqFileList(const CMirqFileList&) = delete;
    CMirqFileList& operator=(const CMirqFileList&) = delete;

    std::vector<char*> m_names;
};
