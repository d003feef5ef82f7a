// A singly linked chain of named values, used as a small string-keyed map.
// The list object is itself the first node; each operation works on one node and
// passes the request on down the chain. Nothing derives from a node (its destructor is not virtual).
#pragma once
#include <cstdint>

class CMirqList final {
public:
    CMirqList();
    ~CMirqList();

    virtual int Add(const char* name, void* value);
    virtual int Push(void* value);
    virtual void* GetValue();
    virtual void* Find(const char* name);
    virtual void* Get(int index);
    virtual void* Remove(const char* name);
    virtual void* RemoveAt(int index);
    virtual void Clear();
    virtual int GetIndex();
    virtual const char* GetName();
    virtual CMirqList* GetNext();
    virtual int Renumber();

    int GetCount();

private:
    CMirqList(const CMirqList&) = delete;
    CMirqList& operator=(const CMirqList&) = delete;

    int Append(const char* name, void* value);  // on the last node
    void* Unlink();

    int32_t m_index;
    char* m_name;
    void* m_value;
    CMirqList* m_previous;
    CMirqList* m_next;
};
