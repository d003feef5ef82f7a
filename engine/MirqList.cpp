/*
 * Implements the list as a chain of heap nodes headed by the list object itself. Add and Push walk
 * to the last node and append there, the lookups walk forward until a name or index matches, and
 * Unlink splices a node out. The head is filled in place on the first append, and its destructor
 * deletes the whole chain after it.
 */
#include "MirqList.h"

#include <cstring>
#include <new>

namespace {

// Heap copy freed by the destructor. It is null for a null name or a failed allocation, and a node
// with a null name is never matched by Find or Remove.
char* CopyName(const char* name)
{
    if (!name) {
        return nullptr;
    }
    size_t n = std::strlen(name) + 1;
    char* copy = new (std::nothrow) char[n];
    if (copy) {
        std::memcpy(copy, name, n);
    }
    return copy;
}

} // namespace

CMirqList::CMirqList()
    : m_index(0), m_name(nullptr), m_value(nullptr), m_previous(nullptr), m_next(nullptr)
{
}

CMirqList::~CMirqList()
{
    delete m_next;
    delete[] m_name;
}

int CMirqList::Append(const char* name, void* value)
{
    // A null previous pointer marks an empty head, which is filled in place with index 1.
    // Otherwise a new node gets the next index.
    if (m_previous) {
        CMirqList* node = new (std::nothrow) CMirqList;
        if (!node) {
            return 0;
        }
        node->m_name = CopyName(name);
        node->m_previous = this;
        node->m_value = value;
        node->m_index = m_index + 1;
        m_next = node;
        return m_index;
    }
    m_name = CopyName(name);
    m_previous = this;
    m_value = value;
    m_index = 1;
    return 1;
}

int CMirqList::Add(const char* name, void* value)
{
    if (m_next) {
        return m_next->Add(name, value);
    }
    return Append(name, value);
}

int CMirqList::Push(void* value)
{
    if (m_next) {
        return m_next->Push(value);
    }
    return Append(nullptr, value);
}

void* CMirqList::GetValue()
{
    return m_value;
}

void* CMirqList::Find(const char* name)
{
    if (name && m_name && std::strcmp(m_name, name) == 0) {
        return m_value;
    }
    return m_next ? m_next->Find(name) : nullptr;
}

void* CMirqList::Get(int index)
{
    if (m_index == index) {
        return m_value;
    }
    return m_next ? m_next->Get(index) : nullptr;
}

// Takes this node's value and, unless it is the head, unlinks and destroys it.
// The head is the only node whose previous pointer is itself or, while empty, null.
void* CMirqList::Unlink()
{
    void* value = m_value;
    m_value = nullptr;
    if (m_next) {
        m_next->m_previous = m_previous;
    }
    if (m_previous) {
        m_previous->m_next = m_next;
    }
    if (m_previous && m_previous != this) {
        // Detached first, so that deleting this node does not delete the rest of the chain through
        // the destructor.
        m_next = nullptr;
        delete this;
    }
    return value;
}

void* CMirqList::Remove(const char* name)
{
    if (!name) {
        return nullptr;
    }
    if (m_name && std::strcmp(m_name, name) == 0) {
        return Unlink();
    }
    return m_next ? m_next->Remove(name) : nullptr;
}

void* CMirqList::RemoveAt(int index)
{
    if (m_index == index) {
        return Unlink();
    }
    return m_next ? m_next->RemoveAt(index) : nullptr;
}

void CMirqList::Clear()
{
    if (m_next) {
        m_next->Clear();
        delete m_next;
        m_next = nullptr;
    }
}

int CMirqList::GetIndex()
{
    return m_index;
}

const char* CMirqList::GetName()
{
    return m_name;
}

CMirqList* CMirqList::GetNext()
{
    return m_next;
}

int CMirqList::Renumber()
{
    // Only the head restarts at 0, so a list built as 1, 2, 3 becomes 0, 1, 2 and 2 is returned.
    // Any other node keeps its own index and numbers the nodes after it.
    if (m_previous == this) {
        m_index = 0;
    }
    CMirqList* last = this;
    for (CMirqList* n = m_next; n; n = n->m_next) {
        n->m_index = last->m_index + 1;
        last = n;
    }
    return last->m_index;
}

int CMirqList::GetCount()
{
    return 1 + (m_next ? m_next->GetCount() : 0);
}
